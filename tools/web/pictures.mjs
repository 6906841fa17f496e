// The README's pictures from the browser: the page on a small phone (360 x 640 CSS px, home and
// play mid-trail) and on a phone held sideways, in headless Chromium on the built site.
//
//   node tools/web/pictures.mjs [SITE] [--out DIR]   (default: build-web/frontends/web/site, docs/)
//
// The player is the one of docs/pictures.sh: level 12, 37 coins, on the morning of 2026-12-22.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { DrawPath, FindMergePath, IsHome, IsPlaying, SeedNextLoad, TapPlay, WaitForQuietBoard, WaitForState, WaitReady }
    from '../../tests/web/game_page.mjs';
import { LaunchChromium } from './chromium.mjs';
import { startServer } from './serve.mjs';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// A small phone upright, and the same phone turned.
const SMALL_PHONE = { viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const SIDEWAYS = { ...SMALL_PHONE, viewport: { width: 640, height: 360 } };
const PLAYER = { update: 8, rated: 1, lvl: 12, coins: 37 };
const MORNING = new Date('2026-12-22T08:00:00Z');

function Arguments(argv) {
    let site = path.join(repoRoot, 'build-web/frontends/web/site');
    let out = path.join(repoRoot, 'docs');
    for (let i = 0; i < argv.length; ++i) {
        if (argv[i] === '--out' && i + 1 < argv.length) out = path.resolve(argv[++i]);
        else site = path.resolve(argv[i]);
    }
    return { site, out };
}

async function OpenAs(browser, url, device) {
    const context = await browser.newContext(device);
    await context.clock.install({ time: MORNING });
    await SeedNextLoad(context, 'mt.progress', PLAYER);
    const page = await context.newPage();
    await page.goto(url);
    await WaitReady(page);
    return { context, page };
}

async function Main() {
    const { site, out } = Arguments(process.argv.slice(2));
    mkdirSync(out, { recursive: true });
    const server = await startServer({ root: site, port: 0 });
    const browser = await LaunchChromium();
    try {
        const { context, page } = await OpenAs(browser, server.url, SMALL_PHONE);
        await WaitForState(page, 'the home screen', IsHome);
        await page.waitForTimeout(4000);  // the home screen's entrance has played
        await page.screenshot({ path: path.join(out, 'phone-360-home.png') });
        await TapPlay(page);
        await WaitForState(page, 'the level', IsPlaying);
        const board = await WaitForQuietBoard(page, 800);
        const trail = FindMergePath(board.cells);
        if (trail) {
            // The trail drawn and held under the finger, not yet lifted.
            const cdp = await context.newCDPSession(page);
            await DrawPath(page, cdp, board.cells, trail, { keepDown: true });
        }
        await page.waitForTimeout(300);
        await page.screenshot({ path: path.join(out, 'phone-360-play.png') });
        await context.close();

        const turned = await OpenAs(browser, server.url, SIDEWAYS);
        await turned.page.waitForTimeout(500);
        await turned.page.screenshot({ path: path.join(out, 'phone-sideways.png') });
        await turned.context.close();
        console.log(`pictures: ${out}/phone-360-home.png, phone-360-play.png, phone-sideways.png`);
    } finally {
        await browser.close();
        await server.close();
    }
}

Main().catch((err) => {
    console.error(`pictures: ${err.stack ?? err}`);
    process.exit(1);
});
