// What the browser build weighs and how fast it answers, measured in headless Chromium on a phone
// sized viewport (390×844) against the plain static server (no compression). Not a test: it prints
// a table and asserts nothing.
//
//   node tools/web/measure.mjs [SITE_DIR] [--loads N]
//
// (a) bytes a first visit downloads, and each site file's gzip -9 size; (b) the first drawn frame
// of the home screen and the load event, median of N fresh loads; (c) main-thread time per frame
// while a full board of long paths resolves; (d) a reload with the network off still plays.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { DrawPath, FindMergePath, IsHome, IsPlaying, State, StoreKey, SeedNextLoad, TapPlay, WaitForQuietBoard, WaitForState, WaitReady }
    from '../../tests/web/game_page.mjs';
import { LaunchChromium, PHONE } from './chromium.mjs';
import { startServer } from './serve.mjs';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// A phone held upright (390×844 CSS px at 3 device pixels per px), as the game is played.
const VIEWPORT = PHONE;

// Level 11 is a 6×5 board of empty cells; every row seeded as 2 2 4 8 16 32 is one path that
// merges five times, so the turn plays five long combo paths at once.
const BUSY_LEVEL = 11;
const BUSY_ROW = [2, 2, 4, 8, 16, 32];
const BUSY_ROWS = 5;

export function Median(values) {
    if (values.length === 0) return NaN;
    const sorted = [...values].sort((a, b) => a - b);
    const mid = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

export function Percentile(values, p) {
    if (values.length === 0) return NaN;
    const sorted = [...values].sort((a, b) => a - b);
    const rank = Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1));
    return sorted[rank];
}

const KiB = (n) => `${(n / 1024).toFixed(1)} KiB`;
const Ms = (n) => `${n.toFixed(1)} ms`;

function Kind(file) {
    const ext = path.extname(file).toLowerCase();
    if (ext === '.wasm') return 'wasm';
    if (ext === '.js' || ext === '.mjs') return 'JS';
    if (ext === '.html') return 'HTML';
    return 'other';
}

function SiteFiles(dir, base = dir) {
    const out = [];
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
        const full = path.join(dir, entry.name);
        if (entry.isDirectory()) out.push(...SiteFiles(full, base));
        else if (entry.isFile()) out.push(path.relative(base, full));
    }
    return out.sort();
}

function GzipTable(siteDir) {
    const rows = [];
    const byKind = new Map();
    for (const file of SiteFiles(siteDir)) {
        const data = readFileSync(path.join(siteDir, file));
        const gz = gzipSync(data, { level: 9 }).length;
        rows.push({ file, raw: statSync(path.join(siteDir, file)).size, gz });
        const k = byKind.get(Kind(file)) ?? { raw: 0, gz: 0 };
        k.raw += data.length;
        k.gz += gz;
        byKind.set(Kind(file), k);
    }
    return { rows, byKind };
}

// One visit in a fresh context: bytes the page received (CDP encodedDataLength), bytes the server
// sent for it (the page and its service worker), the first drawn frame and the load event.
async function FreshLoad(browser, server, served) {
    const context = await browser.newContext(VIEWPORT);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    let pageBytes = 0;
    cdp.on('Network.loadingFinished', (e) => {
        pageBytes += e.encodedDataLength;
    });
    const servedBefore = served.bytes;
    await page.goto(server.url);
    await WaitReady(page);
    const times = await page.evaluate(() => {
        const nav = performance.getEntriesByType('navigation')[0];
        return { firstFrame: window.mergeTrails.firstFrameMs, load: nav ? nav.loadEventEnd : NaN };
    });
    await page.waitForLoadState('load');
    if (!(times.load > 0)) times.load = await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
    // Give the service worker its moment to fetch what it keeps for offline play.
    await page.evaluate(() => ('serviceWorker' in navigator ? navigator.serviceWorker.ready.then(() => true) : false))
        .catch(() => false);
    await page.waitForTimeout(500);
    const result = { ...times, pageBytes, servedBytes: served.bytes - servedBefore };
    return { context, page, result };
}

async function OfflineReload(context, page) {
    await context.setOffline(true);
    try {
        await page.reload();
        await WaitReady(page, 20_000);
        await WaitForState(page, 'the home screen offline', IsHome, 20_000);
        await TapPlay(page);
        await WaitForState(page, 'the play screen offline', IsPlaying, 20_000);
        return 'plays (home, then a tap starts the level)';
    } catch (err) {
        return `FAILS: ${err.message.split('\n')[0]}`;
    } finally {
        await context.setOffline(false);
    }
}

function RowsOf(cells) {
    const rows = [];
    cells.forEach((cell, index) => {
        const cy = cell.y + cell.h / 2;
        let row = rows.find((r) => Math.abs(r.y - cy) < cell.h / 4);
        if (!row) {
            row = { y: cy, items: [] };
            rows.push(row);
        }
        row.items.push({ index, x: cell.x });
    });
    rows.sort((a, b) => a.y - b.y);
    return rows.map((r) => r.items.sort((a, b) => a.x - b.x).map((it) => it.index));
}

// A fresh page on the busy board: level 11 seeded with five rows of long paths, the play screen
// in, the board settled. Resolves to { page, cdp, board, paths, start } (paths: the rows to draw,
// cell indices), or { page, note } when the page offers no path to draw.
export async function OpenBusyBoard(context, server) {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await page.goto(server.url);
    await WaitReady(page);
    const storeKey = await StoreKey(page);
    const seed = { lvl: BUSY_LEVEL, scoreMem: 1, stageAt: 0 };
    for (let r = 0; r < BUSY_ROWS; ++r) {
        BUSY_ROW.forEach((n, c) => {
            seed[`L${r * BUSY_ROW.length + c}`] = n;
        });
    }
    await SeedNextLoad(context, storeKey, seed);
    await page.goto(server.url);
    await WaitReady(page);
    await WaitForState(page, 'the home screen', IsHome);
    await TapPlay(page);
    const start = await WaitForState(page, 'the play screen', IsPlaying);
    await page.waitForTimeout(800);

    // The planned rows when the board is the seeded one; else whatever merges can still be found.
    const board = await State(page);
    let paths = RowsOf(board.cells).filter((row) => row.map((i) => board.cells[i].number).join() === BUSY_ROW.join());
    if (paths.length === 0) {
        const p = FindMergePath(board.cells);
        paths = p ? [p] : [];
    }
    if (paths.length === 0) return { page, note: `no path to draw on level ${start.level}` };
    return { page, cdp, board, paths, start };
}

async function BusiestResolution(browser, server) {
    const context = await browser.newContext(VIEWPORT);
    const { page, cdp, board, paths, start, note } = await OpenBusyBoard(context, server);
    if (!paths) {
        await context.close();
        return { note, frames: [] };
    }

    await page.evaluate(() => {
        window.mtMeasureFrames = 0;
        const tick = () => {
            window.mtMeasureFrames += 1;
            requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
    });
    for (let k = 0; k < paths.length - 1; ++k) await DrawPath(page, cdp, board.cells, paths[k]);
    const framesBefore = await page.evaluate(() => window.mtMeasureFrames);
    await DrawPath(page, cdp, board.cells, paths[paths.length - 1]);
    await WaitForState(page, 'the turn to resolve', (s) => s.score !== board.score);
    // The five paths play one after another (about a quarter of a minute), then the level is won.
    const quietMs = 3000;
    await WaitForQuietBoard(page, quietMs, 120_000);
    const { frameTimes, framesAfter } = await page.evaluate(() => ({
        frameTimes: [...window.mergeTrails.frameTimes],
        framesAfter: window.mtMeasureFrames,
    }));
    // The frames from the last lift of the finger until the board went quiet (the quiet tail,
    // about quietMs of idle frames at the page's frame rate, is left out).
    const total = framesAfter - framesBefore;
    const tail = Math.round((quietMs / 1000) * 60);
    const frames = frameTimes.slice(Math.max(0, frameTimes.length - total), Math.max(0, frameTimes.length - tail));
    const end = await State(page);
    await context.close();
    return { note: `level ${start.level}, ${paths.length} paths, score ${board.score} -> ${end.score}`, frames };
}

async function Main() {
    const args = process.argv.slice(2);
    let siteDir = path.join(repoRoot, 'build-web/frontends/web/site');
    let loads = 5;
    for (let i = 0; i < args.length; ++i) {
        if (args[i] === '--loads' && i + 1 < args.length) loads = Math.max(1, Number(args[++i]) | 0);
        else siteDir = args[i];
    }
    const served = { bytes: 0 };
    const server = await startServer({ root: siteDir, port: 0, onServed: (r) => { served.bytes += r.bytes; } });
    const browser = await LaunchChromium();
    try {
        const { rows, byKind } = GzipTable(siteDir);
        console.log(`Site: ${siteDir}\n`);
        console.log('file                                  raw        gzip -9');
        for (const r of rows) console.log(`${r.file.padEnd(36)} ${KiB(r.raw).padStart(11)} ${KiB(r.gz).padStart(11)}`);
        let rawTotal = 0;
        let gzTotal = 0;
        for (const kind of ['wasm', 'JS', 'HTML', 'other']) {
            const k = byKind.get(kind) ?? { raw: 0, gz: 0 };
            rawTotal += k.raw;
            gzTotal += k.gz;
            console.log(`  ${kind.padEnd(34)} ${KiB(k.raw).padStart(11)} ${KiB(k.gz).padStart(11)}`);
        }
        console.log(`  ${'total'.padEnd(34)} ${KiB(rawTotal).padStart(11)} ${KiB(gzTotal).padStart(11)}\n`);

        const results = [];
        let offline = 'not tried';
        for (let i = 0; i < loads; ++i) {
            const { context, page, result } = await FreshLoad(browser, server, served);
            results.push(result);
            if (i === 0) offline = await OfflineReload(context, page);
            await context.close();
        }
        const busy = await BusiestResolution(browser, server);

        const table = [
            ['downloaded by the page (first visit, uncompressed)', KiB(Median(results.map((r) => r.pageBytes)))],
            ['sent by the server (page + service worker)', KiB(Median(results.map((r) => r.servedBytes)))],
            [`first drawn frame of home (median of ${loads})`, Ms(Median(results.map((r) => r.firstFrame)))],
            [`load event (median of ${loads})`, Ms(Median(results.map((r) => r.load)))],
            [`resolution frames: median (${busy.frames.length} frames)`, Ms(Median(busy.frames))],
            ['resolution frames: p99', Ms(Percentile(busy.frames, 99))],
            ['resolution frames: max', Ms(busy.frames.length ? Math.max(...busy.frames) : NaN)],
            ['offline reload', offline],
        ];
        for (const [what, value] of table) console.log(`${what.padEnd(54)} ${value}`);
        console.log(`\nfirst frame per load: ${results.map((r) => r.firstFrame.toFixed(0)).join(', ')} ms`);
        console.log(`busiest resolution: ${busy.note}`);
    } finally {
        await browser.close();
        await server.close();
    }
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    Main().catch((err) => {
        console.error(`measure: ${err.stack ?? err}`);
        process.exit(1);
    });
}
