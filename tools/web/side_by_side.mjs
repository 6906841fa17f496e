// Our browser build beside the peer web games, in one run: the same headless Chromium, the same
// static server (each site from its own folder on 127.0.0.1, no compression), the same phone
// context (a fresh one per load). Prints a Markdown table; asserts nothing and is not a test.
//
//   node tools/web/side_by_side.mjs [SITE_DIR] [--loads N] [--peers DIR] [--idle-seconds S]
//
// For each game: the bytes a first visit downloads (every distinct file once, raw and gzip -9),
// when the board is drawn (median of N fresh loads, the games taking turns), and the main-thread time per frame, median
// and p99, taken from a Chrome trace (all the renderer main thread's top-level tasks between the
// starts of two frames: script, style, layout, paint and the canvas commit) for a busy
// sequence and for an idle stretch; then ours ÷ each peer. Our home screen is listed apart.
//
// The equivalent moments (the peers' folder README says how they were first measured):
//   board drawn  ours: the first frame of the home screen; 2048: the first tile put into
//                `.tile-container`; fifteen, samegame: the end of the first task that draws on
//                `#puzzlecanvas`.
//   busy         ours: a full board of five long combo paths resolving (measure.mjs's); 2048: 60
//                arrow-key moves, one every 120 ms; fifteen: 40 taps every 180 ms, each sliding
//                three tiles; samegame: 60 taps every 120 ms (select, then remove).
//   idle         ours: the play screen once the board is quiet, no input, leaving out the idle
//                hint's shakes; the peers: no input after the board is drawn.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { DrawPath, IsHome, IsPlaying, SeedNextLoad, State, StoreKey, TapPlay, WaitForQuietBoard, WaitForState, WaitReady }
    from '../../tests/web/game_page.mjs';
import { LaunchChromium, PHONE } from './chromium.mjs';
import { Median, OpenBusyBoard, Percentile } from './measure.mjs';
import { ResolveRequestPath, startServer } from './serve.mjs';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

const STEP_MS = 60_000;           // the longest any one step may take before the run gives up
const TRACE_CATEGORIES = [
    'toplevel',
    'devtools.timeline',
    'disabled-by-default-devtools.timeline',
    'disabled-by-default-devtools.timeline.frame',
    'blink',
    'cc',
];
// Half a display frame at 60 Hz, in trace microseconds.
const HALF_FRAME_US = 8000;
// An idle hint shakes two tiles for 0.4 s; frames this long after its sound are not idle.
const HINT_SHAKE_MS = 700;

// What every page gets before its own scripts: the board-drawn probes and a record of sounds.
function PageProbes() {
    window.mtProbe = { boardDrawn: 0, canvasDraws: 0, sounds: [] };
    const probe = window.mtProbe;
    // The puzzles: the end of the first task that draws on #puzzlecanvas (a message posted from
    // inside that task runs once it is over).
    const Drawn = (canvas) => {
        if (!canvas || canvas.id !== 'puzzlecanvas') return;
        probe.canvasDraws += 1;
        if (probe.boardDrawn || probe.pending) return;
        probe.pending = true;
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
            probe.boardDrawn = performance.now();
        };
        channel.port2.postMessage(0);
    };
    const proto = CanvasRenderingContext2D.prototype;
    for (const name of ['drawImage', 'fillRect', 'putImageData', 'fill', 'stroke', 'fillText']) {
        const original = proto[name];
        proto[name] = function (...args) {
            Drawn(this.canvas);
            return original.apply(this, args);
        };
    }
    // 2048: the first tile element inserted into .tile-container.
    const observer = new MutationObserver(() => {
        const tiles = document.querySelector('.tile-container');
        if (tiles && tiles.firstElementChild && !probe.boardDrawn) {
            probe.boardDrawn = performance.now();
            observer.disconnect();
        }
    });
    observer.observe(document, { childList: true, subtree: true });
    // Our idle hint plays a sound: when it played tells which idle frames were the hint's shake.
    if (window.AudioContext) {
        const create = AudioContext.prototype.createBufferSource;
        AudioContext.prototype.createBufferSource = function (...args) {
            probe.sounds.push(performance.now());
            return create.apply(this, args);
        };
    }
}

async function WithTimeout(promise, ms, what) {
    let timer;
    const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms: ${what}`)), ms);
    });
    try {
        return await Promise.race([promise, timeout]);
    } finally {
        clearTimeout(timer);
    }
}

async function NewPhone(browser) {
    const context = await browser.newContext(PHONE);
    context.setDefaultTimeout(STEP_MS);
    await context.addInitScript(PageProbes);
    return context;
}

// ---- The trace ----

// Maps the page's performance.now() onto the trace's clock: a console.timeStamp lands in the
// trace at the same moment the page reads its clock.
async function ClockMark(page) {
    return page.evaluate(() => {
        const at = performance.now();
        console.timeStamp('mt-clock-mark');
        return at;
    });
}

async function Traced(browser, page, body) {
    await browser.startTracing(page, { categories: TRACE_CATEGORIES });
    let result;
    let buffer;
    try {
        const markAt = await ClockMark(page);
        result = await body();
        result.markAt = markAt;
    } finally {
        buffer = await browser.stopTracing();
    }
    const trace = JSON.parse(buffer.toString('utf8'));
    return { ...result, events: Array.isArray(trace) ? trace : trace.traceEvents ?? [] };
}

function Union(intervals) {
    const sorted = [...intervals].sort((a, b) => a[0] - b[0]);
    const out = [];
    for (const [s, e] of sorted) {
        const last = out[out.length - 1];
        if (last && s <= last[1]) last[1] = Math.max(last[1], e);
        else out.push([s, e]);
    }
    return out;
}

// Main-thread milliseconds per frame between page times [fromMs, toMs]: every top-level task of
// the renderer's main thread, counted once (nested tasks merged), given to the frame during which
// it started; a frame runs from one frame's start to the next. The frames are the page's main
// frames and, for a page whose picture a worker draws on a canvas of its own, that worker's
// animation frames where the page made no frame of its own within half a display frame. `skip`
// leaves out frames that start inside any of its [from, to] page-time windows.
function FrameCosts(traced, fromMs, toMs, skip = []) {
    const { events, markAt } = traced;
    const mark = events.find((e) => e.name === 'TimeStamp' && e.args?.data?.message === 'mt-clock-mark');
    if (!mark) throw new Error('the trace holds no clock mark (was the page traced?)');
    const toTrace = (ms) => mark.ts + (ms - markAt) * 1000;
    const from = toTrace(fromMs);
    const to = toTrace(toMs);
    const skipTrace = skip.map(([a, b]) => [toTrace(a), toTrace(b)]);

    // The page's renderer main thread: the one the clock mark came from.
    const pid = mark.pid;
    const tid = mark.tid;
    const onMain = events.filter((e) => e.pid === pid && e.tid === tid);
    const workers = new Set(events
        .filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.pid === pid &&
                       String(e.args?.name).startsWith('DedicatedWorker'))
        .map((e) => e.tid));
    const Starts = (isStart) => events
        .filter((e) => e.pid === pid && isStart(e))
        .map((e) => e.ts)
        .filter((ts) => ts >= from && ts <= to)
        .sort((a, b) => a - b);
    const mainStarts = Starts((e) => e.tid === tid && (e.name === 'BeginMainThreadFrame' || e.name === 'BeginFrame'));
    const workerStarts = Starts((e) => workers.has(e.tid) && e.name === 'FireAnimationFrame');
    const isNearMain = (ts) => mainStarts.some((m) => Math.abs(m - ts) < HALF_FRAME_US);
    const frameStarts = [...new Set([...mainStarts, ...workerStarts.filter((ts) => !isNearMain(ts))])]
        .sort((a, b) => a - b);
    const tasks = Union(
        onMain
            .filter((e) => e.ph === 'X' && typeof e.dur === 'number' && String(e.cat).split(',').includes('toplevel'))
            .map((e) => [e.ts, e.ts + e.dur])
            .filter(([s, e]) => e > from && s < to),
    );
    let busyUs = 0;
    for (const [s, e] of tasks) busyUs += Math.min(e, to) - Math.max(s, from);
    const costs = [];
    let k = 0;
    for (let f = 0; f + 1 < frameStarts.length; ++f) {
        const a = frameStarts[f];
        const b = frameStarts[f + 1];
        if (skipTrace.some(([x, y]) => a >= x && a <= y)) continue;
        let sum = 0;
        while (k < tasks.length && tasks[k][0] < a) ++k;
        for (let j = k; j < tasks.length && tasks[j][0] < b; ++j) sum += tasks[j][1] - tasks[j][0];
        costs.push(sum / 1000);
    }
    const seconds = (to - from) / 1e6;
    return { costs, busyPerSecond: seconds > 0 ? busyUs / 1000 / seconds : NaN, seconds };
}

function Summary(costs) {
    return { median: Median(costs), p99: Percentile(costs, 99), frames: costs.length };
}

// ---- Bytes ----

// Every distinct file the server sent for a first visit (the service worker's copies counted once).
async function FirstVisitBytes(root, urls) {
    const rootReal = await import('node:fs/promises').then((fs) => fs.realpath(root));
    const files = new Map();
    for (const url of urls) {
        const found = await ResolveRequestPath(rootReal, url.split(/[?#]/, 1)[0]);
        if (found) files.set(found.file, found.size);
    }
    let raw = 0;
    let gz = 0;
    for (const [file, size] of files) {
        raw += size;
        gz += gzipSync(readFileSync(file), { level: 9 }).length;
    }
    return { raw, gz, files: files.size };
}

// ---- The games ----

function Ours(siteDir) {
    return {
        name: 'ours',
        root: siteDir,
        entry: '',
        async WaitDrawn(page) {
            await WaitReady(page);
            return page.evaluate(() => window.mergeTrails.firstFrameMs);
        },
        // Settles after the visit: the service worker fetches what it keeps for offline play.
        async Settle(page) {
            await page.evaluate(() => ('serviceWorker' in navigator ? navigator.serviceWorker.ready.then(() => true) : false))
                .catch(() => false);
            await page.waitForTimeout(800);
        },
    };
}

function PeerPuzzle(name, root) {
    return {
        name,
        root,
        entry: `${name}.html`,
        async WaitDrawn(page) {
            await page.waitForFunction(() => window.mtProbe.boardDrawn > 0, null, { timeout: STEP_MS });
            return page.evaluate(() => window.mtProbe.boardDrawn);
        },
        async Settle(page) {
            await page.waitForLoadState('load');
            await page.waitForTimeout(500);
        },
    };
}

function Peer2048(root) {
    return {
        name: '2048',
        root,
        entry: 'index.html',
        async WaitDrawn(page) {
            await page.waitForFunction(() => window.mtProbe.boardDrawn > 0, null, { timeout: STEP_MS });
            return page.evaluate(() => window.mtProbe.boardDrawn);
        },
        async Settle(page) {
            await page.waitForLoadState('load');
            await page.waitForTimeout(500);
        },
    };
}

// The puzzle canvas's cell centres, from its size and the game's grid (the permalink names it:
// "#WxH..."); the puzzles leave half a tile of border round the grid.
async function PuzzleGrid(page) {
    return page.evaluate(() => {
        const cv = document.getElementById('puzzlecanvas');
        const r = cv.getBoundingClientRect();
        const link = document.getElementById('permalink-desc');
        const desc = decodeURIComponent((link && link.getAttribute('href')) || '#4x4:');
        const m = desc.match(/^#(\d+)x(\d+)[^:]*:(.*)$/);
        const w = m ? Number(m[1]) : 4;
        const h = m ? Number(m[2]) : 4;
        return { x: r.x, y: r.y, width: r.width, height: r.height, w, h, desc: m ? m[3] : '' };
    });
}

function CellCentre(grid, col, row) {
    return {
        x: grid.x + ((col + 1) * grid.width) / (grid.w + 1),
        y: grid.y + ((row + 1) * grid.height) / (grid.h + 1),
    };
}

async function Tap(page, p) {
    await page.touchscreen.tap(p.x, p.y);
}

// The peers' busy sequences; each resolves to { from, to } in page time and a note.
const BUSY = {
    async '2048'(page) {
        const keys = ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown'];
        const from = await page.evaluate(() => performance.now());
        for (let i = 0; i < 60; ++i) {
            await page.keyboard.press(keys[i % keys.length]);
            await page.waitForTimeout(120);
        }
        await page.waitForTimeout(300);
        const to = await page.evaluate(() => performance.now());
        const tiles = await page.evaluate(() => document.querySelectorAll('.tile-container .tile').length);
        return { from, to, note: `60 moves, ${tiles} tile elements at the end` };
    },
    async fifteen(page) {
        const grid = await PuzzleGrid(page);
        const cells = grid.desc.split(',').map(Number);
        let gap = cells.indexOf(0);
        if (cells.length !== grid.w * grid.h || gap < 0) throw new Error(`fifteen: cannot read the board from "${grid.desc}"`);
        let gr = Math.floor(gap / grid.w);
        let gc = gap % grid.w;
        const last = grid.w - 1;
        const before = await page.evaluate(() => window.mtProbe.canvasDraws);
        const from = await page.evaluate(() => performance.now());
        let long = 0;
        for (let i = 0; i < 40; ++i) {
            // From a corner, the far end of the gap's row or column slides three tiles; the first
            // tap or two bring the gap to a corner.
            let r = gr;
            let c = gc;
            if (gc !== 0 && gc !== last) c = gc < grid.w / 2 ? last : 0;
            else if (gr !== 0 && gr !== last) r = gr < grid.h / 2 ? last : 0;
            else if (i % 2) r = last - gr;
            else c = last - gc;
            if (Math.abs(r - gr) + Math.abs(c - gc) === last) ++long;
            await Tap(page, CellCentre(grid, c, r));
            gr = r;
            gc = c;
            await page.waitForTimeout(180);
        }
        await page.waitForTimeout(300);
        const to = await page.evaluate(() => performance.now());
        const draws = (await page.evaluate(() => window.mtProbe.canvasDraws)) - before;
        if (draws === 0) throw new Error('fifteen: the taps drew nothing on the canvas');
        return { from, to, note: `40 taps, ${long} slid ${last} tiles` };
    },
    async samegame(page) {
        const grid = await PuzzleGrid(page);
        const before = await page.evaluate(() => window.mtProbe.canvasDraws);
        const from = await page.evaluate(() => performance.now());
        // Cells from the bottom left (where the blocks that are left fall to), each tapped twice.
        for (let i = 0; i < 30; ++i) {
            const col = (i * 3) % grid.w;
            const row = grid.h - 1 - (Math.floor(i / grid.w) % grid.h);
            const p = CellCentre(grid, col, row);
            await Tap(page, p);
            await page.waitForTimeout(120);
            await Tap(page, p);
            await page.waitForTimeout(120);
        }
        await page.waitForTimeout(300);
        const to = await page.evaluate(() => performance.now());
        const draws = (await page.evaluate(() => window.mtProbe.canvasDraws)) - before;
        if (draws === 0) throw new Error('samegame: the taps drew nothing on the canvas');
        return { from, to, note: `60 taps on a ${grid.w}×${grid.h} board` };
    },
};

async function Load(browser, game, server, served) {
    const context = await NewPhone(browser);
    const page = await context.newPage();
    const urlsBefore = served.urls.length;
    await WithTimeout(page.goto(server.url + game.entry), STEP_MS, `loading ${game.name}`);
    const drawn = await WithTimeout(game.WaitDrawn(page), STEP_MS, `${game.name}'s board to be drawn`);
    return { context, page, drawn, urlsBefore };
}

// The fresh loads of every game, N each. They go round the games, each round starting one game
// further on, so that no game alone pays for a browser that has only just started. A game's first
// load also counts the bytes of its first visit.
async function MeasureLoads(browser, entries, loads) {
    const measured = entries.map(() => ({ drawnEach: [], bytes: null }));
    for (let i = 0; i < loads; ++i) {
        for (let k = 0; k < entries.length; ++k) {
            const at = (i + k) % entries.length;
            const { game, server, served } = entries[at];
            const { context, page, drawn, urlsBefore } = await Load(browser, game, server, served);
            measured[at].drawnEach.push(drawn);
            if (!measured[at].bytes) {
                await WithTimeout(game.Settle(page), STEP_MS, `${game.name} settling`);
                measured[at].bytes = await FirstVisitBytes(game.root, served.urls.slice(urlsBefore));
            }
            await context.close();
        }
    }
    return measured.map((m) => ({ ...m, drawn: Median(m.drawnEach) }));
}

async function PeerBusyAndIdle(browser, game, server, served, idleSeconds) {
    const { context, page } = await Load(browser, game, server, served);
    try {
        await game.Settle(page);
        const busy = await Traced(browser, page, () => WithTimeout(BUSY[game.name](page), 3 * STEP_MS, `${game.name}'s busy sequence`));
        await page.waitForTimeout(1000);
        const idle = await Traced(browser, page, async () => {
            const from = await page.evaluate(() => performance.now());
            await page.waitForTimeout(idleSeconds * 1000);
            const to = await page.evaluate(() => performance.now());
            return { from, to };
        });
        return {
            busy: { ...FrameCosts(busy, busy.from, busy.to), note: busy.note },
            idle: FrameCosts(idle, idle.from, idle.to),
        };
    } finally {
        await context.close();
    }
}

// Our busy sequence: the five paths drawn, then every frame from the last lift of the finger
// until the board went quiet.
async function OursBusy(browser, server) {
    const context = await NewPhone(browser);
    try {
        const opened = await WithTimeout(OpenBusyBoard(context, server), 2 * STEP_MS, 'our busy board');
        if (!opened.paths) throw new Error(`our busy board: ${opened.note}`);
        const { page, cdp, board, paths, start } = opened;
        const quietMs = 3000;
        const traced = await Traced(browser, page, async () => {
            for (let k = 0; k < paths.length - 1; ++k) await DrawPath(page, cdp, board.cells, paths[k]);
            await DrawPath(page, cdp, board.cells, paths[paths.length - 1]);
            const from = await page.evaluate(() => performance.now());
            await WaitForState(page, 'the turn to resolve', (s) => s.score !== board.score);
            await WaitForQuietBoard(page, quietMs, 120_000);
            const to = (await page.evaluate(() => performance.now())) - quietMs;
            const end = await State(page);
            return { from, to, note: `level ${start.level}, ${paths.length} paths, score ${board.score} -> ${end.score}` };
        });
        return { ...FrameCosts(traced, traced.from, traced.to), note: traced.note };
    } finally {
        await context.close();
    }
}

// Our idle play screen: a level past the tutorial (those have the idle hint and no guiding
// finger), its board in and quiet, no input; the idle hint's shakes left out.
// Our home screen: its looping tweens, no input.
const IDLE_LEVEL = 11;
async function OursIdleAndHome(browser, game, server, served, idleSeconds) {
    const { context, page } = await Load(browser, game, server, served);
    try {
        await SeedNextLoad(context, await StoreKey(page), { lvl: IDLE_LEVEL, scoreMem: 1, stageAt: 0 });
        await page.goto(server.url + game.entry);
        await WaitReady(page);
        await WaitForState(page, 'the home screen', IsHome);
        await page.waitForTimeout(1000);
        const home = await Traced(browser, page, async () => {
            const from = await page.evaluate(() => performance.now());
            await page.waitForTimeout(Math.min(idleSeconds, 5) * 1000);
            const to = await page.evaluate(() => performance.now());
            return { from, to };
        });
        await TapPlay(page);
        const playing = await WaitForState(page, 'the play screen', IsPlaying);
        await WaitForQuietBoard(page, 1500);
        const idle = await Traced(browser, page, async () => {
            const from = await page.evaluate(() => performance.now());
            await page.waitForTimeout(idleSeconds * 1000);
            const to = await page.evaluate(() => performance.now());
            const sounds = await page.evaluate(() => window.mtProbe.sounds);
            return { from, to, sounds: sounds.filter((t) => t >= from - HINT_SHAKE_MS && t <= to) };
        });
        const skip = idle.sounds.map((t) => [t - 50, t + HINT_SHAKE_MS]);
        return {
            home: FrameCosts(home, home.from, home.to),
            idle: { ...FrameCosts(idle, idle.from, idle.to, skip), note: `level ${playing.level}, ${idle.sounds.length} idle hints left out` },
        };
    } finally {
        await context.close();
    }
}

// ---- The table ----

const Int = (n) => (Number.isFinite(n) ? Math.round(n).toLocaleString('en-US') : '–');
const Ms1 = (n) => (Number.isFinite(n) ? n.toFixed(n < 10 ? 2 : 1) : '–');
const Ratio = (a, b) => (Number.isFinite(a) && Number.isFinite(b) && b > 0 ? `${(a / b).toFixed(2)}` : '–');
const PerFrame = (s) => (s && s.costs.length ? `${Ms1(Median(s.costs))} / ${Ms1(Percentile(s.costs, 99))}` : 'no frames');

function Table(results, order) {
    const peers = order.slice(1);
    const head = ['', ...order, ...peers.map((p) => `ours ÷ ${p}`)];
    const rows = [];
    const Row = (label, value, ratioOf) => {
        const cells = order.map((n) => value(results[n]));
        const ratios = peers.map((p) => ratioOf(results.ours, results[p]));
        rows.push([label, ...cells, ...ratios]);
    };
    const Two = (a, b) => `${a} / ${b}`;
    Row('bytes, first visit, raw', (r) => Int(r.loads.bytes.raw), (o, p) => Ratio(o.loads.bytes.raw, p.loads.bytes.raw));
    Row('bytes, first visit, gzip -9', (r) => Int(r.loads.bytes.gz), (o, p) => Ratio(o.loads.bytes.gz, p.loads.bytes.gz));
    Row('files, first visit', (r) => String(r.loads.bytes.files), () => '');
    Row('board drawn, ms (median of loads)', (r) => Int(r.loads.drawn), (o, p) => Ratio(o.loads.drawn, p.loads.drawn));
    const Stat = (s, f) => (s && s.costs.length ? f(s.costs) : NaN);
    const M = (c) => Median(c);
    const P = (c) => Percentile(c, 99);
    Row('busy: main-thread ms per frame, median / p99', (r) => PerFrame(r.busy),
        (o, p) => Two(Ratio(Stat(o.busy, M), Stat(p.busy, M)), Ratio(Stat(o.busy, P), Stat(p.busy, P))));
    Row('busy: frames traced', (r) => String(r.busy.costs.length), () => '');
    Row('busy: main thread busy, ms per second', (r) => Int(r.busy.busyPerSecond), (o, p) => Ratio(o.busy.busyPerSecond, p.busy.busyPerSecond));
    Row('idle: main-thread ms per frame, median / p99', (r) => PerFrame(r.idle),
        (o, p) => Two(Ratio(Stat(o.idle, M), Stat(p.idle, M)), Ratio(Stat(o.idle, P), Stat(p.idle, P))));
    Row('idle: frames traced', (r) => String(r.idle.costs.length), () => '');
    Row('idle: main thread busy, ms per second', (r) => Ms1(r.idle.busyPerSecond), (o, p) => Ratio(o.idle.busyPerSecond, p.idle.busyPerSecond));
    const lines = [head, head.map(() => '---'), ...rows].map((r) => `| ${r.join(' | ')} |`);
    return lines.join('\n');
}

function ParseArgs(argv) {
    const options = {
        siteDir: path.join(repoRoot, 'build-web/frontends/web/site'),
        peersDir: path.resolve(repoRoot, '../shared/peers'),
        loads: 5,
        idleSeconds: 10,
    };
    for (let i = 0; i < argv.length; ++i) {
        const a = argv[i];
        const next = () => {
            if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
            return argv[++i];
        };
        if (a === '--loads') options.loads = Number(next());
        else if (a === '--peers') options.peersDir = path.resolve(next());
        else if (a === '--idle-seconds') options.idleSeconds = Number(next());
        else if (a.startsWith('--')) throw new Error(`unknown option ${a}`);
        else options.siteDir = path.resolve(a);
    }
    if (!Number.isInteger(options.loads) || options.loads < 1) throw new Error('--loads wants a whole number ≥ 1');
    if (!(options.idleSeconds >= 1)) throw new Error('--idle-seconds wants a number ≥ 1');
    return options;
}

function Games(options) {
    const need = [
        [path.join(options.siteDir, 'index.html'), 'our site (build it: see the README, "Measuring")'],
        [path.join(options.peersDir, '2048/index.html'), 'the peer 2048'],
        [path.join(options.peersDir, 'sgt-puzzles/fifteen.html'), 'the peer fifteen'],
        [path.join(options.peersDir, 'sgt-puzzles/samegame.html'), 'the peer samegame'],
    ];
    for (const [file, what] of need) if (!existsSync(file)) throw new Error(`${what}: no ${file}`);
    const puzzles = path.join(options.peersDir, 'sgt-puzzles');
    return [Ours(options.siteDir), Peer2048(path.join(options.peersDir, '2048')), PeerPuzzle('fifteen', puzzles), PeerPuzzle('samegame', puzzles)];
}

async function Main() {
    let options;
    try {
        options = ParseArgs(process.argv.slice(2));
    } catch (err) {
        console.error(`side_by_side: ${err.message}\nusage: node tools/web/side_by_side.mjs [SITE_DIR] [--loads N] [--peers DIR] [--idle-seconds S]`);
        return 2;
    }
    const games = Games(options);
    const browser = await LaunchChromium();
    const servers = [];
    const results = {};
    const notes = [];
    let version = '';
    try {
        version = browser.version();
        const entries = [];
        for (const game of games) {
            const served = { urls: [] };
            const server = await startServer({ root: game.root, port: 0, onServed: (r) => { if (r.status === 200) served.urls.push(r.url); } });
            servers.push(server);
            console.error(`side_by_side: ${game.name} from ${game.root}`);
            entries.push({ game, server, served });
        }
        const measured = await MeasureLoads(browser, entries, options.loads);
        for (let g = 0; g < entries.length; ++g) {
            const { game, server, served } = entries[g];
            const loads = measured[g];
            let busy;
            let idle;
            if (game.name === 'ours') {
                busy = await OursBusy(browser, server);
                const rest = await OursIdleAndHome(browser, game, server, served, options.idleSeconds);
                idle = rest.idle;
                results.home = rest.home;
                notes.push(`ours, idle: ${idle.note}`);
            } else {
                ({ busy, idle } = await PeerBusyAndIdle(browser, game, server, served, options.idleSeconds));
            }
            notes.push(`${game.name}, busy: ${busy.note}`);
            notes.push(`${game.name}, board drawn per load: ${loads.drawnEach.map((t) => t.toFixed(0)).join(', ')} ms`);
            results[game.name] = { loads, busy, idle };
        }
    } finally {
        await browser.close().catch(() => {});
        for (const s of servers) await s.close();
    }
    const order = games.map((g) => g.name);
    console.log(`Side by side: Chromium ${version} headless, phone ${PHONE.viewport.width}×${PHONE.viewport.height} at ${PHONE.deviceScaleFactor}×, ${options.loads} loads, idle ${options.idleSeconds} s\n`);
    console.log(Table(results, order));
    const h = results.home;
    console.log(`\nOur home screen (its looping tweens; no goal): main-thread ms per frame ${PerFrame(h)} over ${h.costs.length} frames, ${Ms1(h.busyPerSecond)} ms busy per second\n`);
    for (const n of notes) console.log(`- ${n}`);
    return 0;
}

Main().then(
    (code) => process.exit(code),
    (err) => {
        console.error(`side_by_side: ${err.stack ?? err}`);
        process.exit(1);
    },
);
