// Renders the game's sound effects off the page's thread: the same WebAssembly as the game,
// with nothing of the page around it, asked for one sound after another. The build fills in the
// (minified) export and import names the game's loader uses.
// The page sends its compiled module, or else the file's name.
onmessage = function (e) {
  var url = e.data, x;
  // The page has just loaded this very file: take the browser's copy rather than a new download.
  var get = function () { return fetch(url, {cache: 'force-cache'}); };
  var whole = function () { return get().then(function (r) { return r.arrayBuffer(); }).then(WebAssembly.compile); };
  (url instanceof WebAssembly.Module ? Promise.resolve(url)
    : WebAssembly.compileStreaming ? WebAssembly.compileStreaming(get()).catch(whole) : whole()).then(function (mod) {
    var imports = {};
    WebAssembly.Module.imports(mod).forEach(function (i) {
      var ns = imports[i.module] || (imports[i.module] = {});
      // Only the heap's growth matters here; every other call of the page does nothing.
      if (i.kind === 'function') ns[i.name] = i.name !== '@RESIZE_HEAP@' ? function () { return 0; } : function (size) {
        var m = x['@MEMORY@'];
        try { m.grow(Math.ceil(((size >>> 0) - m.buffer.byteLength) / 65536)); return 1; } catch (err) { return 0; }
      };
    });
    return WebAssembly.instantiate(mod, imports);
  }).then(function (instance) {
    x = instance.exports;
    x['@CTORS@']();
    for (var i = 0, n = x['@COUNT@'](); i < n; i++) {
      var ptr = x['@RENDER@'](i);
      var samples = new Float32Array(x['@MEMORY@'].buffer, ptr, x['@LENGTH@']()).slice();
      postMessage({index: i, samples: samples}, [samples.buffer]);
    }
    postMessage({done: true});
  }).catch(function (err) { postMessage({done: true, error: String(err)}); });
};
