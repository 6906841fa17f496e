// The player of the game's paint calls: the page writes down what the painter draws, a frame
// at a time, as a list of numbers with the frame's texts beside it, and this plays the list on the
// canvases. It runs in a worker that owns the page's canvas (handed over by the page) when the
// browser can, so drawing, rasterising and committing the picture all happen off the page's
// thread; on the page itself (this same file, loaded as a script) when it cannot.
//   0 use id | 1 new id w h | 2 free id | 3 save | 4 restore | 5 transform a b c d e f
//   6 alpha a | 7 begin | 8 move x y | 9 line x y | 10 cubic a b c d e f | 11 arc x y r from to ccw
//   12 close | 13 fill rgba evenOdd | 14 gradient x0 y0 rgba0 x1 y1 rgba1 | 15 stroke rgba width cap join
//   16 clip evenOdd | 17 clear rgba | 18 draw id x y | 19 text index x y px style rgba | 20 size w h
self.mtPainter = function() {
  var ctxs = [], pool = [], pooled = 0, colours = new Map(), c = null;
  var colour = function(u) {
    var s = colours.get(u);
    if (s === undefined) {
      s = 'rgba(' + (u >>> 24) + ',' + ((u >>> 16) & 255) + ',' + ((u >>> 8) & 255) + ',' + (u & 255) / 255 + ')';
      if (colours.size > 4096) colours.clear();
      colours.set(u, s);
    }
    return s;
  };
  // A canvas parses every font it is given: set only when it changes.
  var setFont = function(ctx, style, px) {
    var f = ((style & 2) ? 'italic ' : '') + ((style & 1) ? 'bold ' : '') + px + 'px sans-serif';
    if (ctx.$font !== f) {
      ctx.font = f;
      ctx.$font = f;
    }
  };
  // Offscreen targets come from a small pool of canvases that were given back, so a layer or a
  // picture made in the middle of a frame does not cost a new canvas and context. A canvas may
  // be larger than asked for; only its top-left w x h is drawn from (ctx.$w, ctx.$h).
  var make = function(id, w, h) {
    var best = -1, bestArea = Infinity, ctx;
    for (var i = 0; i < pool.length; i++) {
      var cv = pool[i].canvas, area = cv.width * cv.height;
      if (cv.width >= w && cv.height >= h && area < bestArea && area <= 2 * w * h + 8192) {
        best = i;
        bestArea = area;
      }
    }
    if (best >= 0) {
      ctx = pool[best];
      pool[best] = pool[pool.length - 1];
      pool.pop();
      pooled -= bestArea;
      // Back to a clear canvas with the default state (no clip, identity, alpha 1).
      if (ctx.reset) {
        ctx.reset();
      } else {
        ctx.canvas.width = ctx.canvas.width;
      }
    } else {
      var cw = (w + 15) & ~15, ch = (h + 15) & ~15, made;
      if (typeof OffscreenCanvas !== 'undefined') {
        made = new OffscreenCanvas(cw, ch);
      } else {
        made = document.createElement('canvas');
        made.width = cw;
        made.height = ch;
      }
      ctx = made.getContext('2d');
    }
    ctx.$w = w;
    ctx.$h = h;
    ctx.$font = null;
    ctxs[id] = ctx;
  };
  var free = function(id) {
    var ctx = ctxs[id];
    if (id > 0 && ctx) {
      ctxs[id] = null;
      var area = ctx.canvas.width * ctx.canvas.height;
      if (pool.length < 32 && pooled + area <= (8 << 20)) {
        pool.push(ctx);
        pooled += area;
      }
    }
  };
  var run = function(q, n, texts) {
    for (var i = 0; i < n;) {
      switch (q[i++]) {
        case 0: c = ctxs[q[i++]]; break;
        case 1: make(q[i], q[i + 1], q[i + 2]); i += 3; break;
        case 2: free(q[i++]); break;
        case 3: c.save(); break;
        case 4: c.restore(); c.$font = null; break;
        case 5: c.setTransform(q[i], q[i + 1], q[i + 2], q[i + 3], q[i + 4], q[i + 5]); i += 6; break;
        case 6: c.globalAlpha = q[i++]; break;
        case 7: c.beginPath(); break;
        case 8: c.moveTo(q[i], q[i + 1]); i += 2; break;
        case 9: c.lineTo(q[i], q[i + 1]); i += 2; break;
        case 10: c.bezierCurveTo(q[i], q[i + 1], q[i + 2], q[i + 3], q[i + 4], q[i + 5]); i += 6; break;
        case 11: c.arc(q[i], q[i + 1], q[i + 2], q[i + 3], q[i + 4], !!q[i + 5]); i += 6; break;
        case 12: c.closePath(); break;
        case 13: c.fillStyle = colour(q[i]); c.fill(q[i + 1] ? 'evenodd' : 'nonzero'); i += 2; break;
        case 14: {
          var g = c.createLinearGradient(q[i], q[i + 1], q[i + 3], q[i + 4]);
          g.addColorStop(0, colour(q[i + 2]));
          g.addColorStop(1, colour(q[i + 5]));
          c.fillStyle = g;
          c.fill();
          i += 6;
          break;
        }
        case 15: {
          var cap = q[i + 2], join = q[i + 3];
          c.lineWidth = q[i + 1];
          c.lineCap = cap === 0 ? 'butt' : cap === 2 ? 'square' : 'round';
          c.lineJoin = join === 0 ? 'miter' : join === 2 ? 'bevel' : 'round';
          c.strokeStyle = colour(q[i]);
          c.stroke();
          i += 4;
          break;
        }
        case 16: c.clip(q[i++] ? 'evenodd' : 'nonzero'); break;
        case 17:
          c.save();
          c.setTransform(1, 0, 0, 1, 0, 0);
          c.globalAlpha = 1;
          c.globalCompositeOperation = 'copy';
          c.fillStyle = colour(q[i++]);
          c.fillRect(0, 0, c.canvas.width, c.canvas.height);
          c.restore();
          break;
        case 18: {
          var src = ctxs[q[i]];
          if (src) c.drawImage(src.canvas, 0, 0, src.$w, src.$h, q[i + 1], q[i + 2], src.$w, src.$h);
          i += 3;
          break;
        }
        case 19:
          setFont(c, q[i + 4], q[i + 3]);
          c.fillStyle = colour(q[i + 5]);
          c.fillText(texts[q[i]], q[i + 1], q[i + 2]);
          i += 6;
          break;
        case 20: {
          var page = ctxs[0].canvas;
          if (page.width !== q[i] || page.height !== q[i + 1]) {
            page.width = q[i];
            page.height = q[i + 1];
            ctxs[0].$font = null;
          }
          i += 2;
          break;
        }
        default: return;  // not a call this player knows: the rest of the frame is not played
      }
    }
  };
  // The page's canvas as the frames left it beside the same picture painted whole by `q`: how
  // many pixels differ, of how many, where, and by how much at most.
  var check = function(q, n, texts) {
    var c0 = ctxs[0], w = c0.canvas.width, h = c0.canvas.height;
    var kept = new Uint32Array(c0.getImageData(0, 0, w, h).data.buffer);
    run(q, n, texts);
    var whole = new Uint32Array(c0.getImageData(0, 0, w, h).data.buffer);
    var differ = 0, box = [w, h, -1, -1], most = 0;
    for (var k = 0; k < whole.length; k++) {
      if (kept[k] === whole[k]) continue;
      differ++;
      var x = k % w, y = (k - x) / w;
      box = [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)];
      for (var s = 0; s < 32; s += 8) {
        most = Math.max(most, Math.abs(((kept[k] >>> s) & 255) - ((whole[k] >>> s) & 255)));
      }
    }
    return {differ: differ, pixels: whole.length, box: box, most: most};
  };
  return {
    attach: function(canvas) {
      ctxs[0] = canvas.getContext('2d', {alpha: false});
    },
    run: run,
    check: check
  };
};

// In the worker: the page's canvas comes first (answered once the worker is ready), then a
// frame's list at a time. The first ones played are answered (when the picture went up), and so
// is a repaint check.
if (typeof document === 'undefined') {
  var player = self.mtPainter();
  // A worker's first canvas and first texts are slow (its fonts load): done now, on a canvas of
  // its own, before the page hands the frames over (the page draws the first ones itself).
  var warm = new OffscreenCanvas(8, 8).getContext('2d');
  for (var style = 0; style < 4; style++) {
    warm.font = ((style & 2) ? 'italic ' : '') + ((style & 1) ? 'bold ' : '') + '16px sans-serif';
    warm.fillText('0123456789', 0, 8);
  }
  warm = null;
  // The page's steps may come with this worker's display frames (it has none of its own to wait
  // for): while the page asks for them, each frame sends a tick, one at a time, the next only
  // once the page has answered the last (with a frame's list or a word to keep on).
  var pacing = false, isWaiting = false, isAsked = false;
  var tick = function() {
    isAsked = false;
    if (!pacing) return;
    if (!isWaiting) {
      isWaiting = true;
      postMessage({tick: 1});
    }
    isAsked = true;
    requestAnimationFrame(tick);
  };
  onmessage = function(e) {
    var d = e.data;
    isWaiting = false;
    if (d.pace !== undefined) {
      pacing = d.pace;
      if (pacing && !isAsked) {
        isAsked = true;
        requestAnimationFrame(tick);
      }
      return;
    }
    if (d.canvas) {
      player.attach(d.canvas);
      if (d.canvas.addEventListener) {
        d.canvas.addEventListener('contextrestored', function() { postMessage({stale: 1}); });
      }
      postMessage({ready: 1, canPace: typeof requestAnimationFrame === 'function'});
      return;
    }
    if (d.check) {
      postMessage({check: player.check(d.q, d.n, d.texts)});
      return;
    }
    player.run(d.q, d.n, d.texts);
    // When the picture went up, on the clock both sides share.
    if (d.first) postMessage({shown: performance.timeOrigin + performance.now()});
  };
}
