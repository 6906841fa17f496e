// Renders the game's sound effects off the page's thread: the same WebAssembly as the game,
// with nothing of the page around it, asked for one sound after another.
onmessage = function (e) {
  var url = e.data;
  // The page has just loaded this very file: take the browser's copy rather than a new download.
  var fetch = function (u) { return self.fetch(u, {cache: 'force-cache'}); };
  var compile = WebAssembly.compileStreaming ? WebAssembly.compileStreaming(fetch(url)).catch(function () {
    return fetch(url).then(function (r) { return r.arrayBuffer(); }).then(WebAssembly.compile);
  }) : fetch(url).then(function (r) { return r.arrayBuffer(); }).then(WebAssembly.compile);
  compile.then(function (mod) {
    var x, imports = {};
    WebAssembly.Module.imports(mod).forEach(function (i) {
      var ns = imports[i.module] || (imports[i.module] = {});
      if (i.kind === 'function') {
        ns[i.name] = function (size) {
          // Only the heap's growth matters here; every other call of the page does nothing.
          if (i.name === 'emscripten_resize_heap' || i.name === '@RESIZE_HEAP@') {
            var m = x.memory || x['@MEMORY@'];
            var pages = Math.ceil(((size >>> 0) - m.buffer.byteLength) / 65536);
            try { m.grow(pages); return 1; } catch (err) { return 0; }
          }
          return 0;
        };
      }
    });
    return WebAssembly.instantiate(mod, imports);
  }).then(function (instance) {
    x = instance.exports;
    var ctors = x.__wasm_call_ctors || x['@CTORS@'];
    if (ctors) ctors();
    var render = x.mt_sfx_render || x['@RENDER@'], length = x.mt_sfx_length || x['@LENGTH@'];
    var count = (x.mt_sfx_count || x['@COUNT@'])();
    for (var i = 0; i < count; i++) {
      var ptr = render(i);
      var mem = x.memory || x['@MEMORY@'];
      var samples = new Float32Array(mem.buffer, ptr, length()).slice();
      postMessage({index: i, samples: samples}, [samples.buffer]);
    }
    postMessage({done: true});
  }).catch(function () { postMessage({done: true}); });
};
