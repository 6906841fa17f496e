// The game in a phone's browser, end to end: headless Chromium (Debian's) on the built site, served
// by our own static server on a free port. A fresh phone context; each step leaves a screenshot in
// build-web/e2e-artifacts/. Exits non-zero, saying which step failed and why.
//
//   node tests/web/e2e.mjs      (after the web build; MT_WEB_SITE, MT_E2E_ARTIFACTS, MT_CHROMIUM override)
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { LaunchChromium, PHONE } from '../../tools/web/chromium.mjs';
import { startServer } from '../../tools/web/serve.mjs';
import {
    Describe,
    DrawPath,
    FindMergePath,
    IsHome,
    IsPlaying,
    Numbers,
    SeedNextLoad,
    State,
    StepError,
    StoreKey,
    TapPlay,
    WaitForQuietBoard,
    WaitForState,
    WaitReady,
} from './game_page.mjs';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const siteDir = process.env.MT_WEB_SITE ?? path.join(repoRoot, 'build-web/frontends/web/site');
const artifactsDir = process.env.MT_E2E_ARTIFACTS ?? path.join(repoRoot, 'build-web/e2e-artifacts');
const STEP_LIMIT_MS = 120_000;
// The native headless game, which plays the page's recordings again.
const simPath = process.env.MT_SIM ?? path.join(repoRoot, 'build/frontends/headless/merge-trails-sim');

// A level past the tutorial with a board we choose: the tutorial levels are never saved mid-level,
// so putting back a board after a reload is shown on a regular level.
const SEEDED_LEVEL = 6;
const SEEDED = { lvl: SEEDED_LEVEL, scoreMem: 1, stageAt: 0, L0: 2, L1: 2 };

function Expect(isTrue, message) {
    if (!isTrue) throw new StepError(message);
}

// A step ends at its time limit, or at once when the page throws or crashes (waiting on a page
// that has stopped only hides why).
function WithLimit(promise, ms, what, fatal) {
    let timer;
    const limit = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new StepError(`${what} took longer than ${ms / 1000} s`)), ms);
    });
    promise.catch(() => {});  // a step given up on may still fail later; that is already told
    return Promise.race([promise, limit, fatal.promise]).finally(() => clearTimeout(timer));
}

function FatalSignal() {
    const signal = {};
    signal.reset = () => {
        signal.promise = new Promise((_, reject) => {
            signal.raise = (message) => reject(new StepError(message));
        });
        signal.promise.catch(() => {});
    };
    signal.reset();
    return signal;
}

async function DrawOneMerge(page, cdp) {
    const before = await State(page);
    const mergePath = FindMergePath(before.cells);
    Expect(mergePath !== null, `no two equal blocks joined by empty cells on the board: ${Describe(before)}`);
    await DrawPath(page, cdp, before.cells, mergePath);
    const after = await WaitForState(page, `the score to change after drawing cells ${mergePath.join('-')}`, (s) => s.score !== before.score);
    return { before, after, mergePath };
}

// The canvas as the frames left it (each painting only where the picture changed) must be the
// picture painted whole. Chrome antialiases a shape's edge a shade differently while a clip is
// set, even one the shape lies wholly inside (up to 4 levels in a channel, on the play button's
// ring as it pulses): that much is the rasteriser's, not ours. Anything left unpainted or painted
// twice differs by more (a dropped box: tens of thousands of pixels, by far more); the native
// test holds the boxes to Cairo's own shade under a clip (2 levels).
const kClipShade = 4;
async function ExpectCanvasAsPaintedWhole(page, when) {
    const check = await page.evaluate(() => window.mergeTrails.repaintCheck());
    Expect(check.pixels > 0 && check.most <= kClipShade,
        `${when}: ${check.differ} of ${check.pixels} pixels differ from the picture painted whole ` +
        `(within x ${check.box[0]}–${check.box[2]}, y ${check.box[1]}–${check.box[3]}; by up to ${check.most} in a channel)`);
}

async function Main() {
    if (!existsSync(path.join(siteDir, 'index.html'))) {
        console.error(`e2e: no site at ${siteDir} (build it: emcmake cmake -S . -B build-web && cmake --build build-web)`);
        return 1;
    }
    mkdirSync(artifactsDir, { recursive: true });

    const server = await startServer({ root: siteDir, port: 0 });
    const browser = await LaunchChromium();
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);

    const problems = [];
    // Only the test itself navigates; a page that moves by itself (a swipe taken as "back", a
    // reload of its own) loses the game in the player's hand.
    let isNavigating = false;
    page.on('framenavigated', (frame) => {
        if (frame === page.mainFrame() && !isNavigating) problems.push(`the page navigated by itself to ${frame.url()}`);
    });
    const fatal = FatalSignal();
    page.on('crash', () => {
        problems.push('the page crashed');
        fatal.raise('the page crashed');
    });
    const Navigate = async (how) => {
        isNavigating = true;
        try {
            await how();
        } finally {
            isNavigating = false;
        }
    };
    page.on('pageerror', (err) => {
        problems.push(`page error: ${err.message}`);
        fatal.raise('the page threw');
    });
    page.on('console', (msg) => {
        if (msg.type() === 'error') problems.push(`console error: ${msg.text()} (${msg.location().url || 'no url'})`);
    });
    page.on('response', (res) => {
        if (res.status() >= 400) problems.push(`HTTP ${res.status()} for ${res.url()}`);
    });

    let storeKey = null;
    let played = null;
    const steps = [
        ['home', 'the home screen appears on a first visit', async () => {
            await Navigate(() => page.goto(server.url));
            await WaitReady(page);
            const s = await WaitForState(page, 'the home screen', IsHome);
            Expect(s.level === 0, `a first visit starts on the first tutorial level, got ${Describe(s)}`);
            // The sound worker runs the same (minified) WebAssembly by its export names.
            const sounds = await WaitForState(page, 'every sound rendered', (t) => t.soundCount > 0 && t.sounds === t.soundCount);
            Expect(sounds.soundCount === 15, `the game has ${sounds.soundCount} sounds, not 15`);
            storeKey = await StoreKey(page);
        }],
        ['play', 'a tap on the play button starts the level', async () => {
            await TapPlay(page);
            const s = await WaitForState(page, 'the play screen', IsPlaying);
            Expect(s.cells.length > 0, 'the play screen reports no cells');
        }],
        ['path', 'a path drawn with a finger resolves and scores', async () => {
            const { before, after } = await DrawOneMerge(page, cdp);
            Expect(after.score > before.score, `the score went down: ${before.score} -> ${after.score}`);

        }],
        ['played', 'a saved level is put back and plays on', async () => {
            // Leaving the page fires pagehide; the seed goes in before the next load reads the store.
            await SeedNextLoad(context, storeKey, SEEDED);
            await Navigate(() => page.goto(server.url));
            await WaitReady(page);
            const home = await WaitForState(page, 'the home screen', IsHome);
            Expect(home.level === SEEDED_LEVEL && home.score === SEEDED.scoreMem,
                `the saved level ${SEEDED_LEVEL} with score ${SEEDED.scoreMem} was not put back: ${Describe(home)}`);
            await TapPlay(page);
            await WaitForState(page, 'the play screen', IsPlaying);
            await DrawOneMerge(page, cdp);
            played = await WaitForQuietBoard(page);
        }],
        ['replayed', "the page's recording of this launch replays natively to the page's board and score", async () => {
            await page.waitForTimeout(1500);  // the page keeps its recording a second at a time
            const recording = await page.evaluate(() => localStorage.getItem('mt.recording'));
            Expect(typeof recording === 'string' && recording.startsWith('merge-trails-recording '),
                `mt.recording holds no recording: ${String(recording).slice(0, 80)}`);
            const file = path.join(artifactsDir, 'recording.txt');
            writeFileSync(file, recording);
            Expect(existsSync(simPath), `no native headless game at ${simPath} to replay it with`);
            const run = spawnSync(simPath, ['--replay', file], { encoding: 'utf8' });
            Expect(run.status === 0, `merge-trails-sim --replay ${file} refused it (${run.status}): ${run.stderr}`);
            const replayed = JSON.parse(run.stdout);
            const now = await State(page);
            Expect(JSON.stringify(replayed.board) === JSON.stringify(Numbers(now)) && replayed.scores === now.score,
                `the page shows ${Describe(now)}; its recording (${file}) replays to board ` +
                `${JSON.stringify(replayed.board)} with ${replayed.scores} points`);
        }],
        ['restored', 'after pagehide and a reload the board and the score are back', async () => {
            await Navigate(() => page.reload());
            await WaitReady(page);
            await WaitForState(page, 'the home screen', IsHome);
            await TapPlay(page);
            await WaitForState(page, 'the play screen', IsPlaying);
            const s = await WaitForQuietBoard(page);
            Expect(s.level === played.level && s.score === played.score &&
                   Numbers(s).join(',') === Numbers(played).join(','),
                `before the reload: ${Describe(played)}; after: ${Describe(s)}`);
        }],
        ['offline', 'offline, a reload still plays (service worker)', async () => {
            const hasWorker = await page.evaluate(async () => {
                if (!('serviceWorker' in navigator)) return false;
                const reg = await navigator.serviceWorker.getRegistration();
                if (!reg) return false;
                await navigator.serviceWorker.ready;
                return true;
            });
            Expect(hasWorker, 'the page registered no service worker');
            if (!(await page.evaluate(() => navigator.serviceWorker.controller !== null))) {
                await Navigate(() => page.reload());
                await WaitReady(page);
            }
            await context.setOffline(true);
            try {
                await Navigate(() => page.reload());
                await WaitReady(page);
                await WaitForState(page, 'the home screen offline', IsHome);
                await TapPlay(page);
                const s = await WaitForState(page, 'the play screen offline', IsPlaying);
                Expect(s.cells.length > 0, 'offline, the play screen reports no cells');
            } finally {
                await context.setOffline(false);
            }
        }],
        ['sideways', 'a phone held sideways is asked to turn upright, and the game plays on when it is', async () => {
            const shown = () => page.evaluate(() => ({
                turn: getComputedStyle(document.getElementById('turn')).display !== 'none',
                canvas: getComputedStyle(document.getElementById('game')).visibility !== 'hidden',
            }));
            const upright = PHONE.viewport;
            await page.setViewportSize({ width: upright.height, height: upright.width });
            await page.waitForTimeout(200);
            const sideways = await shown();
            Expect(sideways.turn && !sideways.canvas, `sideways, the page shows ${JSON.stringify(sideways)}`);
            await page.screenshot({ path: path.join(artifactsDir, 'sideways.png') });
            await page.setViewportSize(upright);
            await page.waitForTimeout(200);
            const back = await shown();
            Expect(!back.turn && back.canvas, `upright again, the page shows ${JSON.stringify(back)}`);
            const s = await WaitForState(page, 'the play screen upright again', IsPlaying);
            Expect(s.cells.length > 0, 'upright again, the play screen reports no cells');
        }],
        ['repaint', 'painted only where it changed, the canvas is the picture painted whole', async () => {
            // Pictures kept from their first use (?paintcheck): one drawn again comes out the same.
            await Navigate(() => page.goto(`${server.url}?paintcheck`));
            await WaitReady(page);
            await WaitForState(page, 'the home screen', IsHome);
            await page.waitForTimeout(500);
            await ExpectCanvasAsPaintedWhole(page, 'on the home screen');
            await TapPlay(page);
            await page.waitForTimeout(250);
            await ExpectCanvasAsPaintedWhole(page, 'on the way to the play screen');
            await WaitForState(page, 'the play screen', IsPlaying);
            await DrawOneMerge(page, cdp);
            await ExpectCanvasAsPaintedWhole(page, 'as the turn resolves');
            await page.waitForTimeout(300);
            await ExpectCanvasAsPaintedWhole(page, 'as the new blocks come in');
            await WaitForQuietBoard(page);
            await ExpectCanvasAsPaintedWhole(page, 'on the quiet board');
            // The checks above were of the worker's canvas: the page handed the drawing over, and
            // the worker's frames brought the steps of the moving screens.
            const drawing = await page.evaluate(() => ({
                hasWorkerCanvas: !!document.getElementById('paint'),
                pageCanvas: document.getElementById('game').style.opacity,
                paced: window.mergeTrails.loop.paced,
            }));
            Expect(drawing.hasWorkerCanvas && drawing.pageCanvas === '0',
                `the drawing never went to the worker: ${JSON.stringify(drawing)}`);
            Expect(drawing.paced > 60, `the worker's frames did not bring the steps: ${JSON.stringify(drawing)}`);
        }],
        ['no-worker', 'without OffscreenCanvas the page draws the game itself, the same picture', async () => {
            const bare = await browser.newContext(PHONE);
            try {
                await bare.addInitScript(() => { delete window.OffscreenCanvas; });
                const old = await bare.newPage();
                old.on('pageerror', (e) => problems.push(`page error (no worker): ${e.message}`));
                await old.goto(`${server.url}?paintcheck`);
                await WaitReady(old);
                await WaitForState(old, 'the home screen without a worker', IsHome);
                await old.waitForTimeout(500);
                const hasWorkerCanvas = await old.evaluate(() => !!document.getElementById('paint'));
                Expect(!hasWorkerCanvas, 'without OffscreenCanvas the worker\'s canvas is still there');
                await ExpectCanvasAsPaintedWhole(old, 'without a worker, on the home screen');
                await old.screenshot({ path: path.join(artifactsDir, 'no-worker.png') });
            } finally {
                await bare.close();
            }
        }],
        ['still', 'a still play screen paints nothing and makes no frames while the game steps on', async () => {
            await WaitForState(page, 'the play screen', IsPlaying);
            await WaitForQuietBoard(page);
            // The idle hint shakes two blocks for a moment every few seconds: a window without it.
            const counts = () => page.evaluate(() => ({ ...window.mergeTrails.loop }));
            let seen = null;
            for (let tries = 0; tries < 4; ++tries) {
                const before = await counts();
                await page.waitForTimeout(700);
                const after = await counts();
                seen = { painted: after.painted - before.painted, timed: after.timed - before.timed, still: after.still - before.still };
                if (seen.painted === 0) break;
            }
            Expect(seen.painted === 0, `the still screen kept painting: ${JSON.stringify(seen)}`);
            // 0.7 s of steps at 60 a second, from the timer (no frames asked of the browser).
            Expect(seen.timed >= 25 && seen.still >= 25, `the game did not step on while still: ${JSON.stringify(seen)}`);
        }],
    ];

    let passed = 0;
    let failed = 0;
    for (let i = 0; i < steps.length; ++i) {
        const [name, what, run] = steps[i];
        const shot = path.join(artifactsDir, `step${i + 1}-${name}.png`);
        try {
            fatal.reset();
            await WithLimit(run(), STEP_LIMIT_MS, `step ${i + 1} (${name})`, fatal);
            await page.waitForTimeout(300);  // let the last tween of the step land in the picture
            await page.screenshot({ path: shot });
            Expect(problems.length === 0, 'the page reported problems:');
            ++passed;
            console.log(`ok   ${i + 1} ${what}  [${shot}]`);
        } catch (err) {
            ++failed;
            await page.screenshot({ path: shot }).catch(() => {});
            const said = problems.length > 0 ? `\n    ${problems.join('\n    ')}` : '';
            const detail = (err instanceof StepError ? err.message : err.stack) + said;
            console.error(`FAIL ${i + 1} ${what}  [${shot}]\n    ${detail}`);
            break;
        }
    }
    await context.close();
    await browser.close();
    await server.close();
    console.log(`artifacts: ${artifactsDir}`);
    console.log(`e2e: ${passed} passed, ${failed} failed`);
    return failed === 0 && passed === steps.length ? 0 : 1;
}

Main().then(
    (code) => process.exit(code),
    (err) => {
        console.error(`e2e: ${err.stack ?? err}`);
        process.exit(1);
    },
);
