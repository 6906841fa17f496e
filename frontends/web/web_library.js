// The page side of the web build: the canvas the painter draws on, input, storage, sound and
// the page's life. The C++ side calls the mt_* functions below; the page calls back through
// the exported _mt_web_* functions. Properties of the page side's own (MT's fields, the extra
// fields it keeps on contexts) start with `$`, which lets the minifier shorten them all.
mergeInto(LibraryManager.library, {
  $MT: {
    $freeIds: [],   // canvas ids given back, for mt_c_new to hand out again
    $lastId: 0,     // 0 is the page's canvas
    $current: -1,   // the canvas being drawn on
    $q: null,        // the frame's calls so far (see paint.js), made with the first
    $n: 0,
    $texts: [],     // the frame's texts, by index
    $painter: null,  // the player on the page, when there is no worker
    $waiting: null,  // the frames waiting for that player to load
    $isHanding: false,  // the drawing went to the worker, whose first picture is not up yet
    $readyWorker: null,  // the worker, ready, waiting for the page's first picture to be up
    $worker: null,   // the worker that owns the page's canvas
    $canPace: false,  // it has display frames of its own, and can send the game's steps with them
    $onTick: null,   // the game's loop, given a step's time when the worker sends one
    $posted: false,  // a frame's list went to the worker since the step began
    $logLines: [],   // the developer log's lines not yet on the console
    $checks: [],     // what waits for the worker's answers to repaint checks
    $width: 1,       // the page's canvas in pixels
    $height: 1,
    $sizeAge: 0,     // frames since the window's size was read
    $toldWidth: 0,   // the size the player was last told
    $toldHeight: 0,
    $isFirstShown: false,
    $pageColour: -1,  // the packed colour the page's background has now
    $m: null,       // a context kept for measuring text
    $audio: null,
    $buffers: [],   // AudioBuffers by sound index
    $samples: [],   // rendered samples waiting for the audio context
    $voices: 0,
    $isDev: false,
    $encoder: null,
    $isStale: true,  // the page's canvas may not show the last picture painted (new, resized, restored)
    // The font text paint.js draws with, for measuring here (the two must name the same font).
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
    // The page's canvas follows the window in device pixels; the player is told with the next
    // frame's calls.
    $fit: function() {
      var dpr = window.devicePixelRatio || 1;
      var w = Math.max(1, Math.round(window.innerWidth * dpr));
      var h = Math.max(1, Math.round(window.innerHeight * dpr));
      if (MT.$width !== w || MT.$height !== h) {
        MT.$width = w;
        MT.$height = h;
        MT.$isStale = true;
      }
    },
    // Hands the frame's calls to the player: posted to the worker (the list's copy goes with the
    // message) or played here. `isCheck`: paint them as a repaint check (see repaintCheck).
    $flush: function(isCheck) {
      var n = MT.$n, texts = MT.$texts;
      MT.$n = 0;
      MT.$texts = [];
      if (!n && !isCheck) return;
      if (MT.$worker) {
        var q = n ? MT.$q.slice(0, n) : new Float64Array(0);
        MT.$worker.postMessage({q: q, n: n, texts: texts, check: !!isCheck, first: !MT.$isFirstShown || MT.$isHanding},
                               [q.buffer]);
        MT.$posted = true;
        return isCheck ? new Promise(function(resolve) { MT.$checks.push(resolve); }) : undefined;
      }
      if (!MT.$painter) {
        if (isCheck) return Promise.reject(new Error('the painter is not there yet'));
        MT.$waiting.push({q: MT.$q.slice(0, n), n: n, texts: texts});
        return;
      }
      if (isCheck) return Promise.resolve(MT.$painter.check(MT.$q, n, texts));
      MT.$painter.run(MT.$q, n, texts);
      if (!MT.$isFirstShown) MT.$shown();
    },
    // The first picture is on the screen (since `at`, in the page's time, when it is known).
    $shown: function(at) {
      if (MT.$isFirstShown) return;
      MT.$isFirstShown = true;
      var mt = window.mergeTrails;
      mt.firstFrameMs = at > 0 ? Math.min(at, performance.now()) : performance.now();
      if (MT.$readyWorker) setTimeout(function() { MT.$handOver(MT.$readyWorker); }, 0);
      if (mt.resolveReady) mt.resolveReady();
      setTimeout(MT.$startSoundWorker, 0);
    },
    // The players of the painter's calls: paint.js on the page (the page loads it beside this
    // script) draws on the page's canvas until the worker the page started (it has a canvas of
    // its own over the page's) says it is ready; then the drawing goes to the worker, and once
    // the worker's first picture is up the page's canvas is let go. The frames painted before a
    // player is there wait for it.
    $startPainter: function() {
      MT.$waiting = [];
      var local = function() {
        if (MT.$painter || MT.$worker || !self.mtPainter) return;
        var p = self.mtPainter();
        p.attach(document.getElementById('game'));
        MT.$painter = p;
        var waiting = MT.$waiting;
        MT.$waiting = null;
        for (var i = 0; i < waiting.length; i++) p.run(waiting[i].q, waiting[i].n, waiting[i].texts);
        if (waiting.length) MT.$shown();
      };
      if (self.mtPainter) {
        local();
      } else {
        var script = document.getElementById('paint-script');
        if (!script) {
          script = document.createElement('script');
          script.src = 'paint.js';
          document.head.appendChild(script);
        }
        script.addEventListener('load', local);
      }
      var w = window.mergeTrails.painter;
      if (!w) return;
      w.onerror = function(e) {
        console.error('merge-trails: the painter stopped: ' + (e.message || e));
        MT.$canPace = false;
      };
      w.onmessage = function(e) {
        var d = e.data;
        if (d.ready) MT.$handOver(w, d.canPace);
        // A step's time is the page's own clock (the two sides' clocks need not agree).
        if (d.tick && MT.$onTick) MT.$onTick(performance.now());
        if (d.shown) {
          MT.$shown(d.shown - performance.timeOrigin);
          if (MT.$isHanding) {
            MT.$isHanding = false;
            var page = document.getElementById('game');
            page.style.opacity = '0';  // still there for the finger, under the worker's canvas
            page.width = page.height = 1;
          }
        }
        if (d.stale) MT.$isStale = true;
        if (d.check) MT.$checks.shift()(d.check);
      };
      var ready = window.mergeTrails.isPainterReady;
      if (ready) MT.$handOver(w, ready.canPace);
    },
    // The first picture is the page's own to draw (the worker's first one is slower): the
    // drawing goes over once it is up.
    $handOver: function(w, canPace) {
      if (MT.$worker) return;
      if (canPace !== undefined) MT.$canPace = !!canPace;
      if (!MT.$isFirstShown && !MT.$waiting) {
        MT.$readyWorker = w;
        return;
      }
      MT.$flush();
      if (MT.$painter) {
        _mt_web_hand_over_painting();
        MT.$flush();
        MT.$painter = null;
      }
      MT.$worker = w;
      MT.$isHanding = true;
      MT.$toldWidth = MT.$toldHeight = 0;
      MT.$isStale = true;
      var waiting = MT.$waiting || [];
      MT.$waiting = null;
      for (var i = 0; i < waiting.length; i++) {
        w.postMessage({q: waiting[i].q, n: waiting[i].n, texts: waiting[i].texts, first: true}, [waiting[i].q.buffer]);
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
      // The page's compiled module, else the file (the browser's copy of it).
      window.mergeTrails.compiled.then(function(module) { w.postMessage(module); },
                                       function() { w.postMessage('merge-trails.wasm'); });
    }
  },

  // ---- Painting ----
  // The painter's calls are written down as numbers, a frame at a time, and played on the
  // canvases by paint.js (which says what each number means): in a worker that owns the page's
  // canvas when the browser can (the page starts it and hands the canvas over before this script
  // runs), else on the page itself.
  // Writes down call `code` with its `k` numbers (see paint.js).
  $mtPut__deps: ['$MT'],
  $mtPut: function(code, k, a, b, c, d, e, f) {
    var q = MT.$q, n = MT.$n;
    if (!q || n + 7 > q.length) {
      q = new Float64Array(q ? 2 * q.length : 1 << 14);
      if (MT.$q) q.set(MT.$q.subarray(0, n));
      MT.$q = q;
    }
    q[n] = code;
    q[n + 1] = a;
    q[n + 2] = b;
    q[n + 3] = c;
    q[n + 4] = d;
    q[n + 5] = e;
    q[n + 6] = f;
    MT.$n = n + 1 + k;
  },
  mt_c_use__deps: ['$MT', '$mtPut'],
  mt_c_use: function(id) {
    mtPut(0, 1, id);
    MT.$current = id;
  },
  // Ids are handed out here; the canvases behind them are the player's.
  mt_c_new__deps: ['$MT', '$mtPut'],
  mt_c_new: function(w, h) {
    var id = MT.$freeIds.length ? MT.$freeIds.pop() : ++MT.$lastId;
    mtPut(1, 3, id, w, h);
    return id;
  },
  mt_c_free__deps: ['$MT', '$mtPut'],
  mt_c_free: function(id) {
    if (id <= 0) return;
    MT.$freeIds.push(id);
    mtPut(2, 1, id);
  },
  mt_c_save__deps: ['$mtPut'],
  mt_c_save: function() { mtPut(3, 0); },
  mt_c_restore__deps: ['$mtPut'],
  mt_c_restore: function() { mtPut(4, 0); },
  mt_c_transform__deps: ['$mtPut'],
  mt_c_transform: function(a, b, c, d, e, f) { mtPut(5, 6, a, b, c, d, e, f); },
  mt_c_alpha__deps: ['$mtPut'],
  mt_c_alpha: function(a) { mtPut(6, 1, a); },
  mt_c_begin__deps: ['$mtPut'],
  mt_c_begin: function() { mtPut(7, 0); },
  mt_c_move__deps: ['$mtPut'],
  mt_c_move: function(x, y) { mtPut(8, 2, x, y); },
  mt_c_line__deps: ['$mtPut'],
  mt_c_line: function(x, y) { mtPut(9, 2, x, y); },
  mt_c_cubic__deps: ['$mtPut'],
  mt_c_cubic: function(a, b, c, d, e, f) { mtPut(10, 6, a, b, c, d, e, f); },
  mt_c_arc__deps: ['$mtPut'],
  mt_c_arc: function(x, y, r, from, to, ccw) { mtPut(11, 6, x, y, r, from, to, ccw); },
  mt_c_close__deps: ['$mtPut'],
  mt_c_close: function() { mtPut(12, 0); },
  // Colours are packed rgba, unsigned.
  mt_c_fill__deps: ['$mtPut'],
  mt_c_fill: function(u, evenOdd) { mtPut(13, 2, u >>> 0, evenOdd); },
  mt_c_gradient__deps: ['$mtPut'],
  mt_c_gradient: function(x0, y0, u0, x1, y1, u1) { mtPut(14, 6, x0, y0, u0 >>> 0, x1, y1, u1 >>> 0); },
  mt_c_stroke__deps: ['$mtPut'],
  mt_c_stroke: function(u, width, cap, join) { mtPut(15, 4, u >>> 0, width, cap, join); },
  mt_c_clip__deps: ['$mtPut'],
  mt_c_clip: function(evenOdd) { mtPut(16, 1, evenOdd); },
  mt_c_clear__deps: ['$MT', '$mtPut'],
  mt_c_clear: function(u) {
    u >>>= 0;
    // The page's own background (and the phone's bar above it) follow the game's.
    if (MT.$current === 0 && u !== MT.$pageColour) {
      MT.$pageColour = u;
      var css = '#' + (0x1000000 + (u >>> 8)).toString(16).slice(1);
      document.documentElement.style.background = css;
      document.body.style.background = css;
      var meta = document.querySelector('meta[name=theme-color]');
      if (meta) meta.setAttribute('content', css);
    }
    mtPut(17, 1, u);
  },
  mt_c_draw__deps: ['$mtPut'],
  mt_c_draw: function(id, x, y) { mtPut(18, 3, id, x, y); },
  mt_c_text__deps: ['$MT', '$mtPut'],
  mt_c_text: function(ptr, len, x, y, px, style, u) {
    mtPut(19, 6, MT.$texts.length, x, y, px, style, u >>> 0);
    MT.$texts.push(UTF8ToString(ptr, len));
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
    MT.$fit();
    MT.$startPainter();
    var m = document.createElement('canvas');
    m.width = m.height = 1;
    MT.$m = m.getContext('2d');
    MT.$isDev = /[?&]dev\b/.test(location.search);
    window.addEventListener('resize', MT.$fit);
    window.addEventListener('orientationchange', MT.$fit);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', MT.$fit);

    // Touch and mouse are the finger; the page never scrolls or zooms.
    var toPixels = function(e) {
      var r = cv.getBoundingClientRect();
      return [(e.clientX - r.left) * MT.$width / Math.max(1, r.width),
              (e.clientY - r.top) * MT.$height / Math.max(1, r.height)];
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
    var stale = function() {
      MT.$isStale = true;
      MT.$fit();
    };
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
      MT.$flush();
      _mt_web_paint_whole();
      return MT.$flush(true);
    };
  },
  // The canvas's size in pixels, width << 16 | height. It follows the window as the window says
  // it changed (reading the window's size costs a style and layout pass), and once a second
  // besides, for a change no event told.
  mt_web_size__deps: ['$MT', '$mtPut'],
  mt_web_size: function() {
    if (++MT.$sizeAge >= 60) {
      MT.$sizeAge = 0;
      MT.$fit();
    }
    if (MT.$toldWidth !== MT.$width || MT.$toldHeight !== MT.$height) {
      MT.$toldWidth = MT.$width;
      MT.$toldHeight = MT.$height;
      mtPut(20, 2, MT.$width, MT.$height);
    }
    return (MT.$width << 16) | MT.$height;
  },
  // 1 when the page's canvas must be painted afresh whatever the picture (then no longer).
  mt_web_take_stale__deps: ['$MT'],
  mt_web_take_stale: function() {
    var was = MT.$isStale;
    MT.$isStale = false;
    return was ? 1 : 0;
  },
  mt_web_css_scale__deps: ['$MT'],
  mt_web_css_scale: function() {
    var cv = document.getElementById('game');
    return cv.getBoundingClientRect().width / Math.max(1, MT.$width);
  },
  // The game's loop: a step of the game 60 times a second. While the picture changes the steps
  // come with the display's frames. Once it has stood still for a few steps (a quiet board, a
  // popup waiting for a tap) they come from a timer instead, and the browser makes no frames at
  // all (no style, layout, paint or commit for a page that shows the same) until a step paints
  // again. A hidden page gets no frames, so no steps either.
  mt_web_loop__deps: ['$MT'],
  mt_web_loop: function() {
    var period = 1000 / 60, still = 0, due = 0, isPaced = false, last = -Infinity, watch = 0;
    var loop = window.mergeTrails.loop = {painted: 0, still: 0, timed: 0, paced: 0};
    // Paced steps: the worker that paints sends a tick with each of its frames, so the page's
    // thread runs the step as a plain task and the browser makes no frames of the page's own
    // (no animation frame, style, layout, paint or commit for a page whose picture is the
    // worker's). Should the ticks stop coming while the page is shown, the page's own frames
    // take the steps over for good.
    MT.$onTick = function(now) {
      if (!isPaced) return;
      loop.paced++;
      step(now, false);
    };
    var pace = function(on) {
      if (isPaced === on) return;
      isPaced = on;
      MT.$worker.postMessage({pace: on});
      clearInterval(watch);
      if (on) {
        watch = setInterval(function() {
          if (!isPaced || document.hidden || performance.now() - last < 1000) return;
          console.error('merge-trails: the painter sends no frames; the page steps the game itself');
          MT.$canPace = false;
          pace(false);
          requestAnimationFrame(function(t) { step(t, false); });
        }, 250);
      }
    };
    var step = function(now, isTimed) {
      last = now;
      MT.$posted = false;
      var painted = _mt_web_frame(now);
      if (painted) {
        loop.painted++;
        still = 0;
      } else {
        loop.still++;
        still++;
      }
      if (isTimed) loop.timed++;
      if (still < 3 && MT.$worker && MT.$canPace && !document.hidden) {
        // The frame's list (or, without one, a word) tells the worker to send the next tick.
        if (isPaced && !MT.$posted) MT.$worker.postMessage({pace: true});
        pace(true);
        return;
      }
      pace(false);
      if (still < 3 || document.hidden) {
        requestAnimationFrame(function(t) { step(t, false); });
        return;
      }
      // Steps a period apart, as the display's would be; one that came late does not bunch
      // the next ones up.
      due = isTimed && due > now - period ? due + period : now + period;
      setTimeout(function() { step(performance.now(), true); }, Math.max(0, due - performance.now()));
    };
    // The first step (and the first picture) as soon as the game has started, not at the
    // display's next frame.
    Promise.resolve().then(function() { step(performance.now(), false); });
  },
  // End of a frame callback that began at `start` (performance.now() milliseconds).
  mt_web_frame_done__deps: ['$MT'],
  mt_web_frame_done: function(start) {
    MT.$flush();
    var times = window.mergeTrails.frameTimes;
    times.push(performance.now() - start);
    if (times.length > 2000) times.splice(0, times.length - 2000);
  },
  // The developer log's lines go to the console once the task that wrote them is over, so that
  // writing them never holds up a picture (a console watched by developer tools is slow).
  mt_web_log__deps: ['$MT'],
  mt_web_log: function(ptr) {
    var lines = MT.$logLines;
    lines.push('merge-trails: ' + UTF8ToString(ptr));
    if (lines.length === 1) {
      setTimeout(function() {
        MT.$logLines = [];
        for (var i = 0; i < lines.length; i++) console.log(lines[i]);
      }, 0);
    }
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
