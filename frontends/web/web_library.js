// The page side of the web build: the canvas the painter draws on, input, storage, sound and
// the page's life. The C++ side calls the mt_* functions below; the page calls back through
// the exported _mt_web_* functions. Properties of the page side's own (MT's fields, the extra
// fields it keeps on contexts) start with `$`, which lets the minifier shorten them all.
mergeInto(LibraryManager.library, {
  $MT: {
    $ctxs: [],      // drawing targets by id; 0 is the page's canvas
    $freeIds: [],
    $pool: [],       // offscreen contexts given back, for mt_c_new to hand out again
    $pooledPixels: 0,
    $pageColour: -1,  // the packed colour the page's background has now
    $c: null,       // the target being drawn on
    $m: null,       // a context kept for measuring text
    $colours: null,  // rgba strings by packed colour
    $audio: null,
    $buffers: [],   // AudioBuffers by sound index
    $samples: [],   // rendered samples waiting for the audio context
    $voices: 0,
    $isDev: false,
    $encoder: null,
    $isStale: true,  // the page's canvas may not show the last picture painted (new, resized, restored)
    $colour: function(u) {
      if (!MT.$colours) MT.$colours = new Map();
      var s = MT.$colours.get(u);
      if (s === undefined) {
        s = 'rgba(' + (u >>> 24) + ',' + ((u >>> 16) & 255) + ',' + ((u >>> 8) & 255) + ',' + (u & 255) / 255 + ')';
        if (MT.$colours.size > 4096) MT.$colours.clear();
        MT.$colours.set(u, s);
      }
      return s;
    },
    $font: function(style, px) {
      return ((style & 2) ? 'italic ' : '') + ((style & 1) ? 'bold ' : '') + px + 'px sans-serif';
    },
    // Sets a canvas's font only when it changes (a canvas parses every font it is given).
    $setFont: function(c, f) {
      if (c.$font !== f) {
        c.font = f;
        c.$font = f;
      }
    },
    $fit: function() {
      var cv = MT.$ctxs[0].canvas;
      var dpr = window.devicePixelRatio || 1;
      var w = Math.max(1, Math.round(window.innerWidth * dpr));
      var h = Math.max(1, Math.round(window.innerHeight * dpr));
      if (cv.width !== w || cv.height !== h) {
        cv.width = w;
        cv.height = h;
        MT.$ctxs[0].$font = null;
        MT.$isStale = true;
      }
    },
    // Starts (or resumes) the audio on a user gesture, as browsers require.
    $unlockAudio: function() {
      var A = window.AudioContext || window.webkitAudioContext;
      if (!A) return;
      if (!MT.$audio) {
        try {
          MT.$audio = new A();
        } catch (e) {
          return;
        }
        for (var i = 0; i < MT.$samples.length; i++) {
          if (MT.$samples[i]) MT.$makeBuffer(i, MT.$samples[i]);
        }
        MT.$samples = [];
      }
      if (MT.$audio.state !== 'running') MT.$audio.resume();
    },
    // A copy of `s` on the heap as a NUL-terminated UTF-8 string, for the caller to free.
    $cString: function(s) {
      if (!MT.$encoder) MT.$encoder = new TextEncoder();
      var bytes = MT.$encoder.encode(s), ptr = _malloc(bytes.length + 1);
      if (ptr) {
        HEAPU8.set(bytes, ptr);
        HEAPU8[ptr + bytes.length] = 0;
      }
      return ptr;
    },
    $makeBuffer: function(index, samples) {
      var b = MT.$audio.createBuffer(1, samples.length, 44100);
      b.getChannelData(0).set(samples);
      MT.$buffers[index] = b;
    },
    // The sounds are rendered by the game's own synthesiser in a worker running this same
    // WebAssembly, so the page never waits for them.
    $startSoundWorker: function() {
      if (typeof Worker === 'undefined') return;
      var w;
      try {
        w = new Worker('sfx-worker.js');
      } catch (e) {
        return;
      }
      w.onmessage = function(e) {
        var d = e.data;
        if (d.done) {
          if (d.error) console.error('merge-trails: no sounds: ' + d.error);
          w.terminate();
          return;
        }
        if (MT.$audio) {
          MT.$makeBuffer(d.index, d.samples);
        } else {
          MT.$samples[d.index] = d.samples;
        }
      };
      w.postMessage('merge-trails.wasm');
    }
  },

  mt_c_use__deps: ['$MT'],
  mt_c_use: function(id) {
    MT.$c = MT.$ctxs[id];
  },
  // Offscreen targets come from a small pool of canvases that were given back, so a layer or a
  // picture made in the middle of a frame does not cost a new canvas and context. A canvas may be
  // larger than asked for; only its top-left w x h is drawn from (ctx.$w, ctx.$h).
  mt_c_new__deps: ['$MT'],
  mt_c_new: function(w, h) {
    var pool = MT.$pool, best = -1, bestArea = Infinity;
    for (var i = 0; i < pool.length; i++) {
      var cv = pool[i].canvas, area = cv.width * cv.height;
      if (cv.width >= w && cv.height >= h && area < bestArea && area <= 2 * w * h + 8192) {
        best = i;
        bestArea = area;
      }
    }
    var ctx;
    if (best >= 0) {
      ctx = pool[best];
      pool[best] = pool[pool.length - 1];
      pool.pop();
      MT.$pooledPixels -= bestArea;
      // Back to a clear canvas with the default state (no clip, identity, alpha 1).
      if (ctx.reset) {
        ctx.reset();
      } else {
        ctx.canvas.width = ctx.canvas.width;
      }
    } else {
      var cw = (w + 15) & ~15, ch = (h + 15) & ~15, cv;
      if (typeof OffscreenCanvas !== 'undefined') {
        cv = new OffscreenCanvas(cw, ch);
      } else {
        cv = document.createElement('canvas');
        cv.width = cw;
        cv.height = ch;
      }
      ctx = cv.getContext('2d');
    }
    ctx.$w = w;
    ctx.$h = h;
    ctx.$font = null;
    var id = MT.$freeIds.length ? MT.$freeIds.pop() : MT.$ctxs.length;
    MT.$ctxs[id] = ctx;
    return id;
  },
  mt_c_free__deps: ['$MT'],
  mt_c_free: function(id) {
    var ctx = MT.$ctxs[id];
    if (id > 0 && ctx) {
      MT.$ctxs[id] = null;
      MT.$freeIds.push(id);
      var area = ctx.canvas.width * ctx.canvas.height;
      if (MT.$pool.length < 32 && MT.$pooledPixels + area <= (8 << 20)) {
        MT.$pool.push(ctx);
        MT.$pooledPixels += area;
      }
    }
  },
  mt_c_save__deps: ['$MT'],
  mt_c_save: function() {
    MT.$c.save();
  },
  mt_c_restore__deps: ['$MT'],
  mt_c_restore: function() {
    MT.$c.restore();
    MT.$c.$font = null;
  },
  mt_c_transform__deps: ['$MT'],
  mt_c_transform: function(a, b, c, d, e, f) {
    MT.$c.setTransform(a, b, c, d, e, f);
  },
  mt_c_alpha__deps: ['$MT'],
  mt_c_alpha: function(a) {
    MT.$c.globalAlpha = a;
  },
  mt_c_begin__deps: ['$MT'],
  mt_c_begin: function() {
    MT.$c.beginPath();
  },
  mt_c_move__deps: ['$MT'],
  mt_c_move: function(x, y) {
    MT.$c.moveTo(x, y);
  },
  mt_c_line__deps: ['$MT'],
  mt_c_line: function(x, y) {
    MT.$c.lineTo(x, y);
  },
  mt_c_cubic__deps: ['$MT'],
  mt_c_cubic: function(a, b, c, d, e, f) {
    MT.$c.bezierCurveTo(a, b, c, d, e, f);
  },
  mt_c_arc__deps: ['$MT'],
  mt_c_arc: function(x, y, r, from, to, ccw) {
    MT.$c.arc(x, y, r, from, to, !!ccw);
  },
  mt_c_close__deps: ['$MT'],
  mt_c_close: function() {
    MT.$c.closePath();
  },
  mt_c_fill__deps: ['$MT'],
  mt_c_fill: function(u, evenOdd) {
    MT.$c.fillStyle = MT.$colour(u);
    MT.$c.fill(evenOdd ? 'evenodd' : 'nonzero');
  },
  mt_c_gradient__deps: ['$MT'],
  mt_c_gradient: function(x0, y0, u0, x1, y1, u1) {
    var g = MT.$c.createLinearGradient(x0, y0, x1, y1);
    g.addColorStop(0, MT.$colour(u0));
    g.addColorStop(1, MT.$colour(u1));
    MT.$c.fillStyle = g;
    MT.$c.fill();
  },
  mt_c_stroke__deps: ['$MT'],
  mt_c_stroke: function(u, width, cap, join) {
    var c = MT.$c;
    c.lineWidth = width;
    c.lineCap = cap === 0 ? 'butt' : cap === 2 ? 'square' : 'round';
    c.lineJoin = join === 0 ? 'miter' : join === 2 ? 'bevel' : 'round';
    c.strokeStyle = MT.$colour(u);
    c.stroke();
  },
  mt_c_clip__deps: ['$MT'],
  mt_c_clip: function(evenOdd) {
    MT.$c.clip(evenOdd ? 'evenodd' : 'nonzero');
  },
  mt_c_clear__deps: ['$MT'],
  mt_c_clear: function(u) {
    var c = MT.$c;
    // The page's own background (and the phone's bar above it) follow the game's.
    if (c === MT.$ctxs[0] && u !== MT.$pageColour) {
      MT.$pageColour = u;
      var css = '#' + (0x1000000 + (u >>> 8)).toString(16).slice(1);
      document.documentElement.style.background = css;
      document.body.style.background = css;
      var meta = document.querySelector('meta[name=theme-color]');
      if (meta) meta.setAttribute('content', css);
    }
    c.save();
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.globalAlpha = 1;
    c.globalCompositeOperation = 'copy';
    c.fillStyle = MT.$colour(u);
    c.fillRect(0, 0, c.canvas.width, c.canvas.height);
    c.restore();
  },
  mt_c_draw__deps: ['$MT'],
  mt_c_draw: function(id, x, y) {
    var src = MT.$ctxs[id];
    if (src) MT.$c.drawImage(src.canvas, 0, 0, src.$w, src.$h, x, y, src.$w, src.$h);
  },
  mt_c_text__deps: ['$MT'],
  mt_c_text: function(ptr, len, x, y, px, style, u) {
    var c = MT.$c;
    MT.$setFont(c, MT.$font(style, px));
    c.fillStyle = MT.$colour(u);
    c.fillText(UTF8ToString(ptr, len), x, y);
  },
  // The advance of a run at a size of 1.
  mt_c_measure__deps: ['$MT'],
  mt_c_measure: function(ptr, len, style) {
    MT.$setFont(MT.$m, MT.$font(style, 100));
    return MT.$m.measureText(UTF8ToString(ptr, len)).width / 100;
  },
  // The font's ascent and descent at a size of 1, into two floats at `out`.
  mt_c_font_box__deps: ['$MT'],
  mt_c_font_box: function(style, out) {
    MT.$setFont(MT.$m, MT.$font(style, 100));
    var t = MT.$m.measureText('Hg');
    var a = t.fontBoundingBoxAscent, d = t.fontBoundingBoxDescent;
    HEAPF32[out >> 2] = a > 0 ? a / 100 : 0.93;
    HEAPF32[(out >> 2) + 1] = d > 0 ? d / 100 : 0.24;
  },

  // ---- The page ----
  mt_web_start__deps: ['$MT'],
  mt_web_start: function() {
    var cv = document.getElementById('game');
    MT.$ctxs[0] = cv.getContext('2d', {alpha: false});
    var m = document.createElement('canvas');
    m.width = m.height = 1;
    MT.$m = m.getContext('2d');
    MT.$isDev = /[?&]dev\b/.test(location.search);
    MT.$fit();
    window.addEventListener('resize', MT.$fit);

    // Touch and mouse are the finger; the page never scrolls or zooms.
    var toPixels = function(e) {
      var r = cv.getBoundingClientRect();
      return [(e.clientX - r.left) * cv.width / Math.max(1, r.width),
              (e.clientY - r.top) * cv.height / Math.max(1, r.height)];
    };
    var touches = function(kind) {
      return function(e) {
        e.preventDefault();
        for (var i = 0; i < e.changedTouches.length; i++) {
          var t = e.changedTouches[i], p = toPixels(t);
          _mt_web_pointer(kind, (t.identifier & 0x3fffffff) + 1, p[0], p[1]);
        }
        if (kind >= 2) MT.$unlockAudio();
      };
    };
    var opts = {passive: false};
    cv.addEventListener('touchstart', touches(0), opts);
    cv.addEventListener('touchmove', touches(1), opts);
    cv.addEventListener('touchend', touches(2), opts);
    cv.addEventListener('touchcancel', touches(3), opts);
    var isMouseDown = false;
    cv.addEventListener('mousedown', function(e) {
      if (e.button !== 0) return;
      e.preventDefault();
      isMouseDown = true;
      var p = toPixels(e);
      _mt_web_pointer(0, 0, p[0], p[1]);
      MT.$unlockAudio();
    });
    window.addEventListener('mousemove', function(e) {
      if (!isMouseDown) return;
      var p = toPixels(e);
      _mt_web_pointer(1, 0, p[0], p[1]);
    });
    window.addEventListener('mouseup', function(e) {
      if (e.button !== 0 || !isMouseDown) return;
      isMouseDown = false;
      var p = toPixels(e);
      _mt_web_pointer(2, 0, p[0], p[1]);
    });
    document.addEventListener('gesturestart', function(e) { e.preventDefault(); }, opts);
    cv.addEventListener('contextmenu', function(e) { e.preventDefault(); });

    // Escape is the phone's back key; G always; K and R only in a development build (?dev).
    window.addEventListener('keydown', function(e) {
      if (e.repeat) return;
      var k = e.key;
      var code = k === 'Escape' ? 3 : (k === 'g' || k === 'G') ? 2 :
                 MT.$isDev && (k === 'k' || k === 'K') ? 0 : MT.$isDev && (k === 'r' || k === 'R') ? 1 : -1;
      MT.$unlockAudio();
      if (code < 0) return;
      e.preventDefault();
      _mt_web_key(code);
    });

    // A hidden page pauses the game (which saves); a shown one resumes it.
    // Frames are painted only when the picture changes; a page shown again or a canvas whose
    // pixels the browser dropped (and gave back blank) is painted afresh.
    var stale = function() { MT.$isStale = true; };
    document.addEventListener('visibilitychange', function() {
      stale();
      _mt_web_visibility(document.visibilityState === 'hidden' ? 0 : 1);
    });
    window.addEventListener('pagehide', function() { _mt_web_visibility(0); });
    window.addEventListener('pageshow', function(e) {
      stale();
      if (e.persisted) _mt_web_visibility(1);
    });
    cv.addEventListener('contextrestored', stale);

    // What the page's tests read of the game.
    window.mergeTrails.state = function() {
      var p = _mt_web_state() >> 3;
      if (!p) return null;
      var f = HEAPF64;
      var rect = function(at) { return {x: f[at], y: f[at + 1], w: f[at + 2], h: f[at + 3]}; };
      var cells = [];
      var at = p + 9;
      for (var i = 0, n = f[p + 8]; i < n; i++, at += 5) {
        var c = rect(at);
        c.number = f[at + 4];
        cells.push(c);
      }
      // The leaderboard screen: open or not, title, the line under it, then a row a line.
      var lines = UTF8ToString(_mt_web_leaderboard()).split('\n');
      var rows = [];
      for (var r = 3; r < lines.length; r++) {
        if (!lines[r]) continue;
        var parts = lines[r].split('\t');
        rows.push({rank: parts[0], name: parts[1], score: parts[2]});
      }
      return {
        screen: ['AtPlay', 'AtHome', 'AtLevels', 'Transitioning'][f[p]] || String(f[p]),
        transitioning: f[p + 1] !== 0,
        level: f[p + 2],
        score: f[p + 3],
        playButton: rect(p + 4),
        cells: cells,
        dailyButton: rect(at),
        dailyLeaderboardButton: rect(at + 4),
        leaderboard: {isOpen: lines[0] === '1', title: lines[1] || '', source: lines[2] || '', rows: rows},
        // Sounds rendered by the worker so far (kept as buffers, or waiting for the audio to
        // start), and how many the game has.
        sounds: MT.$buffers.concat(MT.$samples).filter(Boolean).length,
        soundCount: _mt_sfx_count()
      };
    };
    // The pixels of the canvas as the frames left them beside the same picture painted whole
    // now (the game does not step in between): how many differ, of how many.
    window.mergeTrails.repaintCheck = function() {
      var c = MT.$ctxs[0];
      var w = c.canvas.width, h = c.canvas.height;
      var kept = new Uint32Array(c.getImageData(0, 0, w, h).data.buffer);
      _mt_web_paint_whole();
      var whole = new Uint32Array(c.getImageData(0, 0, w, h).data.buffer);
      var differ = 0, box = [w, h, -1, -1], most = 0;
      for (var i = 0; i < whole.length; i++) {
        if (kept[i] === whole[i]) continue;
        differ++;
        var x = i % w, y = (i - x) / w;
        box = [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)];
        for (var s = 0; s < 32; s += 8) {
          most = Math.max(most, Math.abs(((kept[i] >>> s) & 255) - ((whole[i] >>> s) & 255)));
        }
      }
      return {differ: differ, pixels: whole.length, box: box, most: most};
    };
  },
  // The canvas's size in pixels, width << 16 | height, after following the window.
  mt_web_size__deps: ['$MT'],
  mt_web_size: function() {
    MT.$fit();
    var cv = MT.$ctxs[0].canvas;
    return (cv.width << 16) | cv.height;
  },
  // 1 when the page's canvas must be painted afresh whatever the picture (then no longer).
  mt_web_take_stale__deps: ['$MT'],
  mt_web_take_stale: function() {
    var was = MT.$isStale;
    MT.$isStale = false;
    return was ? 1 : 0;
  },
  mt_web_css_scale: function() {
    var cv = document.getElementById('game');
    return cv.getBoundingClientRect().width / Math.max(1, cv.width);
  },
  // The game's loop: a step of the game 60 times a second. While the picture changes the steps
  // come with the display's frames. Once it has stood still for a few steps (a quiet board, a
  // popup waiting for a tap) they come from a timer instead, and the browser makes no frames at
  // all (no style, layout, paint or commit for a page that shows the same) until a step paints
  // again. A hidden page gets no frames, so no steps either.
  mt_web_loop__deps: ['$MT'],
  mt_web_loop: function() {
    var period = 1000 / 60, still = 0, due = 0;
    var loop = window.mergeTrails.loop = {painted: 0, still: 0, timed: 0};
    var step = function(now, isTimed) {
      if (_mt_web_frame(now)) {
        loop.painted++;
        still = 0;
      } else {
        loop.still++;
        still++;
      }
      if (isTimed) loop.timed++;
      if (still < 3 || document.hidden) {
        requestAnimationFrame(function(t) { step(t, false); });
        return;
      }
      // Steps a period apart, as the display's would be; one that came late does not bunch
      // the next ones up.
      due = isTimed && due > now - period ? due + period : now + period;
      setTimeout(function() { step(performance.now(), true); }, Math.max(0, due - performance.now()));
    };
    requestAnimationFrame(function(t) { step(t, false); });
  },
  // End of a frame callback that began at `start` (performance.now() milliseconds).
  mt_web_frame_done__deps: ['$MT'],
  mt_web_frame_done: function(start) {
    var mt = window.mergeTrails;
    var now = performance.now();
    var times = mt.frameTimes;
    times.push(now - start);
    if (times.length > 2000) times.splice(0, times.length - 2000);
    if (!mt.firstFrameMs) {
      mt.firstFrameMs = now;
      if (mt.resolveReady) mt.resolveReady();
      setTimeout(MT.$startSoundWorker, 0);
    }
  },
  mt_web_log: function(ptr) {
    console.log('merge-trails: ' + UTF8ToString(ptr));
  },
  mt_web_is_dev__deps: ['$MT'],
  mt_web_is_dev: function() {
    return MT.$isDev ? 1 : 0;
  },
  mt_web_open_url: function(ptr) {
    var url = UTF8ToString(ptr);
    if (/^https?:\/\//.test(url)) window.open(url, '_blank', 'noopener');
  },

  // A value of the page's address (?leaderboard=URL, ?name=NAME) as a string on the heap for the
  // caller to free; 0 when the address has none.
  mt_web_query__deps: ['$MT'],
  mt_web_query: function(namePtr) {
    try {
      var v = new URLSearchParams(location.search).get(UTF8ToString(namePtr));
      return v === null ? 0 : MT.$cString(v);
    } catch (e) {
      return 0;
    }
  },

  // ---- The leaderboard server: fetch, never through a redirect, a cookie or a cache ----
  mt_web_fetch__deps: ['$MT'],
  mt_web_fetch: function(id, methodPtr, urlPtr, headersPtr, bodyPtr) {
    var method = UTF8ToString(methodPtr), url = UTF8ToString(urlPtr), body = UTF8ToString(bodyPtr);
    var headers = {};
    UTF8ToString(headersPtr).split('\n').forEach(function(line) {
      var i = line.indexOf(': ');
      if (i > 0) headers[line.slice(0, i)] = line.slice(i + 2);
    });
    var done = function(status, headerText, text, error) {
      var hp = MT.$cString(headerText), bp = MT.$cString(text), ep = MT.$cString(error);
      _mt_web_fetch_done(id, status, hp, bp, ep);
      _free(hp);
      _free(bp);
      _free(ep);
    };
    var init = {method: method, headers: headers, mode: 'cors', credentials: 'omit', cache: 'no-store',
                redirect: 'error'};
    // A daily score's body goes packed (the page's own gzip); without CompressionStream, plain.
    var packed = body.length > 0 && headers['Content-Encoding'] === 'gzip';
    if (packed && typeof CompressionStream !== 'function') {
      delete headers['Content-Encoding'];
      packed = false;
    }
    try {
      (packed ? new Response(new Blob([body]).stream().pipeThrough(new CompressionStream('gzip'))).arrayBuffer()
              : Promise.resolve(body)).then(function(sent) {
        if (body.length > 0) init.body = sent;
        return fetch(url, init);
      }).then(function(res) {
        var lines = '';
        res.headers.forEach(function(value, name) { lines += name.toLowerCase() + ': ' + value + '\n'; });
        return res.text().then(function(text) { done(res.status, lines, text, ''); });
      }).catch(function(e) { done(0, '', '', String(e && e.message || e)); });
    } catch (e) {
      done(0, '', '', String(e && e.message || e));
    }
  },

  // ---- localStorage: absent or throwing in some private modes, throwing when full ----
  mt_web_storage_read__deps: ['$MT'],
  mt_web_storage_read: function(prefixPtr) {
    var prefix = UTF8ToString(prefixPtr);
    var n = 0;
    try {
      var s = window.localStorage;
      for (var i = 0; i < s.length; i++) {
        var k = s.key(i);
        if (k === null || k.lastIndexOf(prefix, 0) !== 0) continue;
        var v = s.getItem(k);
        if (v === null) continue;
        var kp = MT.$cString(k), vp = MT.$cString(v);
        if (kp && vp) {
          _mt_web_storage_entry(kp, vp);
          n++;
        }
        _free(kp);
        _free(vp);
      }
    } catch (e) {
      return -1;
    }
    return n;
  },
  mt_web_storage_write: function(keyPtr, valuePtr) {
    try {
      window.localStorage.setItem(UTF8ToString(keyPtr), UTF8ToString(valuePtr));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // ---- Sound ----
  mt_audio_play__deps: ['$MT'],
  mt_audio_play: function(index, gain, pan, loop, rate) {
    var a = MT.$audio, b = MT.$buffers[index];
    if (!a || !b || a.state !== 'running' || MT.$voices >= 15) return;
    var src = a.createBufferSource();
    src.buffer = b;
    src.playbackRate.value = rate;
    var node = src;
    if (gain !== 1) {
      var g = a.createGain();
      g.gain.value = gain;
      node.connect(g);
      node = g;
    }
    if (pan !== 0 && a.createStereoPanner) {
      var p = a.createStereoPanner();
      p.pan.value = pan;
      node.connect(p);
      node = p;
    }
    node.connect(a.destination);
    if (loop !== 0) src.loop = true;
    MT.$voices++;
    src.onended = function() { MT.$voices--; };
    src.start();
    if (loop > 0) src.stop(a.currentTime + b.duration * (loop + 1) / rate);
  }
});
