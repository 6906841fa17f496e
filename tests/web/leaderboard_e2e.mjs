// Two players on two clients see each other on the same daily board, through the real
// leaderboard server: redis-server and merge-trails-server on free loopback ports in a temporary
// folder (CORS for the site's origin), the desktop's code path in the simulator (player "Desk")
// and the browser build as a phone (player "Web"), all three on one clock that starts on the
// morning of 2026-12-22. Both play that day's challenge as shipped, score, and the server replays
// each score's recording before it takes it; then each opens the daily leaderboard and must show
// both names. Pictures of both
// screens go to build-web/e2e-artifacts/. Every process started here is stopped by its pid at the
// end, also when a step fails.
//
//   node tests/web/leaderboard_e2e.mjs   (after both builds; MT_WEB_SITE, MT_E2E_ARTIFACTS,
//                                         MT_SERVER_EXE, MT_SIM_EXE, MT_CHROMIUM override)
import { spawn } from 'node:child_process';
import { createWriteStream, existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';

import { LaunchChromium, PHONE } from '../../tools/web/chromium.mjs';
import { startServer } from '../../tools/web/serve.mjs';
import {
    Centre,
    Describe,
    DrawPath,
    FindMergePath,
    IsHome,
    IsPlaying,
    SeedNextLoad,
    State,
    StepError,
    WaitForQuietBoard,
    WaitForState,
    WaitReady,
} from './game_page.mjs';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const siteDir = process.env.MT_WEB_SITE ?? path.join(repoRoot, 'build-web/frontends/web/site');
const artifactsDir = process.env.MT_E2E_ARTIFACTS ?? path.join(repoRoot, 'build-web/e2e-artifacts');
const serverExe = process.env.MT_SERVER_EXE ?? path.join(repoRoot, 'build/server/merge-trails-server');
const simExe = process.env.MT_SIM_EXE ?? path.join(repoRoot, 'build/frontends/headless/merge-trails-sim');
const TEST_LIMIT_MS = 120_000;
const WAIT_MS = 30_000;
// The day all three play on, from its start: its shipped board holds a 2 at cells 8 and 35, which
// the path below joins for 4 points.
const DAY = '2026-12-22';
const START_TIME = `${DAY}T08:00:00Z`;
const DESK_PATH = '35 28 20 19 18 17 16 9 8';
// The daily leaderboard icon on the play screen, in the world's units (under the board, right of
// the middle): the simulator taps the level icon for code 2.3, so it touches this one directly.
const DAILY_ICON_WORLD = '1.3 -7';

function Expect(isTrue, message) {
    if (!isTrue) throw new StepError(message);
}

function FreePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer();
        probe.on('error', reject);
        probe.listen(0, '127.0.0.1', () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

async function Poll(what, check, timeoutMs = WAIT_MS) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
        const value = await check();
        if (value) return value;
        if (Date.now() > deadline) throw new StepError(`timed out waiting for ${what}`);
        await new Promise((r) => setTimeout(r, 50));
    }
}

// One Redis command over a fresh connection; the reply's raw text, or null when nobody answers.
function RedisCommand(port, words) {
    return new Promise((resolve) => {
        const socket = net.connect({ host: '127.0.0.1', port });
        let reply = '';
        const done = (value) => {
            socket.destroy();
            resolve(value);
        };
        socket.setTimeout(2000, () => done(null));
        socket.on('error', () => done(null));
        socket.on('connect', () => {
            socket.write(`*${words.length}\r\n` + words.map((w) => `$${Buffer.byteLength(w)}\r\n${w}\r\n`).join(''));
        });
        socket.on('data', (chunk) => {
            reply += chunk.toString('utf8');
            // A bulk string reply is complete once its announced length has arrived.
            const bulk = /^\$(\d+)\r\n/.exec(reply);
            if (!bulk || reply.length >= bulk[0].length + Number(bulk[1]) + 2) done(reply);
        });
    });
}

// The processes this test starts: each in its own log, stopped by its pid.
class Children {
    constructor(dir) {
        this.dir = dir;
        this.all = [];
        // Nothing outlives the test, even when it dies by a signal or an error.
        process.on('exit', () => {
            for (const child of this.all) if (child.exitCode === null) child.kill('SIGKILL');
        });
    }
    Start(name, command, args, { pipeStdio = false } = {}) {
        const child = spawn(command, args, { stdio: pipeStdio ? 'pipe' : ['ignore', 'pipe', 'pipe'] });
        child.name = name;
        child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
        child.on('error', (err) => {
            child.startError = err;
        });
        this.all.push(child);
        if (!pipeStdio) {
            const log = createWriteStream(path.join(this.dir, `${name}.log`));
            child.stdout.pipe(log);
            child.stderr.pipe(log);
        }
        return child;
    }
    async Stop(child) {
        if (child.exitCode !== null || child.signalCode !== null) return;
        child.kill('SIGTERM');
        const timer = setTimeout(() => child.kill('SIGKILL'), 10_000);
        await child.exited;
        clearTimeout(timer);
    }
    async StopAll() {
        for (const child of [...this.all].reverse()) await this.Stop(child);
    }
}

async function StartRedis(children, dir) {
    const port = await FreePort();
    const redis = children.Start('redis', 'redis-server', [
        '--port', String(port), '--bind', '127.0.0.1', '--dir', dir, '--daemonize', 'no',
        '--save', '', '--appendonly', 'no',
    ]);
    // The Redis that answers must be this one, not one that took the port first.
    await Poll('redis-server to answer', async () => {
        if (redis.exitCode !== null || redis.startError) throw new StepError(`redis-server did not start (see ${dir}/redis.log)`);
        const info = await RedisCommand(port, ['INFO', 'server']);
        return info !== null && info.includes(`process_id:${redis.pid}\r\n`);
    });
    return port;
}

async function StartLeaderboardServer(children, redisPort, corsOrigin) {
    const server = children.Start('server', serverExe, [
        '--listen', '127.0.0.1:0', '--redis', `127.0.0.1:${redisPort}`, '--cors-origin', corsOrigin,
        '--now', START_TIME,
    ]);
    // Its first line on stdout is the address it listens on.
    const firstLine = new Promise((resolve) => {
        const lines = readline.createInterface({ input: server.stdout });
        lines.once('line', (line) => resolve(line));
        server.on('exit', () => resolve(null));
    });
    const url = await Promise.race([firstLine, new Promise((r) => setTimeout(() => r(null), WAIT_MS))]);
    Expect(url && url.startsWith('http://127.0.0.1:'), `merge-trails-server did not start (said: ${url})`);
    return url;
}

// The simulator as a script that is written as it goes: each command that prints answers with
// one line, in order.
class Simulator {
    constructor(children, args) {
        this.child = children.Start('sim', simExe, args, { pipeStdio: true });
        this.waiting = [];
        this.stderr = '';
        // A simulator that has ended takes no more lines; its exit tells why.
        this.child.stdin.on('error', () => {});
        this.child.stderr.on('data', (d) => {
            this.stderr += d.toString('utf8');
        });
        readline.createInterface({ input: this.child.stdout }).on('line', (line) => {
            const next = this.waiting.shift();
            if (next) next.resolve(line);
        });
        this.child.on('exit', (code) => {
            for (const w of this.waiting.splice(0)) {
                w.reject(new StepError(`the simulator ended (status ${code}): ${this.stderr.trim()}`));
            }
        });
    }
    Send(...lines) {
        this.child.stdin.write(lines.join('\n') + '\n');
    }
    Ask(line) {
        const answer = new Promise((resolve, reject) => this.waiting.push({ resolve, reject }));
        this.Send(line);
        return answer.then((text) => JSON.parse(text));
    }
    async End() {
        this.child.stdin.end();
        const { code } = await this.child.exited;
        Expect(code === 0, `the simulator ended with status ${code}: ${this.stderr.trim()}`);
    }
}

function Names(board) {
    return board.rows.map((row) => row.name);
}

function ShowsBoth(board) {
    return board.isOpen && board.source === '' && Names(board).includes('Desk') && Names(board).includes('Web');
}

function DescribeBoard(board) {
    if (!board) return 'no leaderboard screen';
    const rows = board.rows.map((r) => `${r.rank} ${r.name} ${r.score}`).join('; ');
    return `${board.isOpen ? 'open' : 'closed'}, "${board.title}"${board.source ? ` (${board.source})` : ''}: ${rows || 'no rows'}`;
}

// Draws the merge of two equal blocks and waits for its points.
async function ScoreOnce(page, cdp) {
    const before = await WaitForQuietBoard(page, 800);
    const merge = FindMergePath(before.cells);
    Expect(merge !== null, `no two equal blocks joined by empty cells on the daily board: ${Describe(before)}`);
    await DrawPath(page, cdp, before.cells, merge);
    await WaitForState(page, 'the phone to score', (s) => s.score > before.score);
    return WaitForQuietBoard(page, 800);
}

async function TapAt(page, rect, what) {
    Expect(rect && rect.w > 0 && rect.h > 0, `the page reports no ${what}`);
    const c = Centre(rect);
    await page.touchscreen.tap(c.x, c.y);
}

// The scores the server took on the day's board, by name.
async function TakenScores(url) {
    const res = await fetch(`${url}/v1/boards/daily-${DAY}/top?limit=10`);
    Expect(res.ok, `the server's daily board answered ${res.status}`);
    return new Map((await res.json()).entries.map((e) => [e.name, e.score]));
}

async function Run(children, tmp, log) {
    const problems = [];
    const site = await startServer({ root: siteDir, port: 0 });
    children.site = site;
    const origin = new URL(site.url).origin;
    const redisPort = await StartRedis(children, tmp);
    const url = await StartLeaderboardServer(children, redisPort, origin);
    log(`leaderboard server ${url} (Redis on ${redisPort}), site ${site.url}`);

    // The desktop: the day's challenge played and left, which reports its score.
    const sim = new Simulator(children, ['--leaderboard', url, '--name', 'Desk']);
    sim.Send(`now ${START_TIME}`, 'pref lvl 12', 'start', 'run 0.5', 'tap 0.27', 'run 1.5');
    const onDaily = await sim.Ask('state');
    Expect(onDaily.onDailyChallenge === true, `the desktop is not on the daily challenge: ${JSON.stringify(onDaily).slice(0, 300)}`);
    sim.Send(`path ${DESK_PATH}`, 'run 2');
    const scored = await sim.Ask('state');
    Expect(scored.scores > 0, `the desktop scored nothing: board ${JSON.stringify(scored.board)}`);
    sim.Send('key Escape', 'run 2');
    await Poll('the desktop to send its score', async () => {
        const online = (await sim.Ask('online')).online;
        if (online && online.hasPlayer && online.outbox === 0 && online.name === 'Desk') return true;
        sim.Send('run 1');
        return false;
    });
    const deskTaken = (await TakenScores(url)).get('Desk');
    Expect(deskTaken === scored.scores, `the server's daily board holds ${deskTaken} for the desktop, not its ${scored.scores}`);
    log(`ok   the desktop scored ${scored.scores} on the daily challenge and the server, replaying it, took it`);

    // The phone: the same day's challenge, scored, left (which reports), then its leaderboard.
    const browser = await LaunchChromium();
    children.browser = browser;
    const context = await browser.newContext(PHONE);
    // The page's clock runs from the same morning. Level 12, where the daily challenge shows on
    // the home screen, is stored before the first launch: the recording starts from it.
    await context.clock.install({ time: new Date(START_TIME) });
    await SeedNextLoad(context, 'mt.progress', { lvl: 12, update: 8, dcScore: 1 });
    const tab = await context.newPage();
    const cdp = await context.newCDPSession(tab);
    tab.on('pageerror', (err) => problems.push(`page error: ${err.message}`));
    tab.on('console', (msg) => {
        if (msg.type() === 'error') problems.push(`console error: ${msg.text()}`);
    });
    const address = `${site.url}?leaderboard=${encodeURIComponent(url)}&name=Web`;
    await tab.goto(address);
    await WaitReady(tab);
    const home = await WaitForState(tab, 'the home screen at level 12 with the daily challenge',
        (s) => IsHome(s) && s.level === 12 && s.dailyButton.w > 0);
    await TapAt(tab, home.dailyButton, 'daily challenge');
    await WaitForState(tab, 'the daily challenge', IsPlaying);
    const played = await ScoreOnce(tab, cdp);
    const sent = tab.waitForResponse((r) => r.request().method() === 'POST' && r.url().includes('/scores'), { timeout: WAIT_MS });
    await tab.keyboard.press('Escape');
    const accepted = await sent;
    Expect(accepted.status() === 200,
        `the server answered the phone's score with ${accepted.status()}: ${await accepted.text().catch(() => '')}`);
    Expect((await TakenScores(url)).get('Web') === played.score, `the server's daily board does not hold the phone's ${played.score}`);
    log(`ok   the phone scored ${played.score} on the daily challenge and the server, replaying it, took it`);

    const again = await WaitForState(tab, 'the home screen again', (s) => IsHome(s) && s.dailyButton.w > 0);
    await TapAt(tab, again.dailyButton, 'daily challenge');
    const playing = await WaitForState(tab, 'the daily challenge again, with its leaderboard icon',
        (s) => IsPlaying(s) && s.dailyLeaderboardButton.w > 0);
    await WaitForQuietBoard(tab, 800);
    await TapAt(tab, (await State(tab)).dailyLeaderboardButton ?? playing.dailyLeaderboardButton, 'daily leaderboard icon');
    let webBoard = null;
    try {
        webBoard = (await WaitForState(tab, 'the phone\'s leaderboard to show Desk and Web', (s) => ShowsBoth(s.leaderboard))).leaderboard;
    } finally {
        await tab.waitForTimeout(400);  // the screen's fade lands in the picture
        await tab.screenshot({ path: path.join(artifactsDir, 'leaderboard-web.png') }).catch(() => {});
    }
    log(`ok   the phone's daily leaderboard: ${DescribeBoard(webBoard)}`);

    // The desktop opens the same board again.
    sim.Send('tap 0.27', 'run 1.5', `touch down ${DAILY_ICON_WORLD}`, 'frames 1', `touch up ${DAILY_ICON_WORLD}`, 'frames 1', 'run 1');
    const deskBoard = await Poll('the desktop\'s leaderboard to show Desk and Web', async () => {
        await sim.Ask('online');
        sim.Send('run 0.2');
        const board = (await sim.Ask('state')).leaderboardScreen;
        if (ShowsBoth(board)) return board;
        if (!board.isOpen) throw new StepError(`the desktop's leaderboard did not open: ${DescribeBoard(board)}`);
        return null;
    });
    sim.Send(`shot ${path.join(artifactsDir, 'leaderboard-desk.png')}`);
    await sim.End();
    log(`ok   the desktop's daily leaderboard: ${DescribeBoard(deskBoard)}`);
    Expect(deskBoard.title === webBoard.title, `the two clients show different boards: "${deskBoard.title}" and "${webBoard.title}"`);
    Expect(problems.length === 0, `the page reported problems:\n    ${problems.join('\n    ')}`);
}

async function Main() {
    for (const [what, file] of [['site', path.join(siteDir, 'index.html')], ['leaderboard server', serverExe], ['simulator', simExe]]) {
        if (!existsSync(file)) {
            console.error(`leaderboard e2e: no ${what} at ${file} (build it first)`);
            return 1;
        }
    }
    mkdirSync(artifactsDir, { recursive: true });
    const tmp = mkdtempSync(path.join(os.tmpdir(), 'mt-leaderboard-e2e-'));
    const children = new Children(tmp);
    let status = 0;
    let timer;
    try {
            const limit = new Promise((_, reject) => {
            timer = setTimeout(() => reject(new StepError(`the test took longer than ${TEST_LIMIT_MS / 1000} s`)), TEST_LIMIT_MS);
        });
        await Promise.race([Run(children, tmp, (line) => console.log(line)), limit]);
        console.log(`artifacts: ${artifactsDir}`);
        console.log('leaderboard e2e: passed');
    } catch (err) {
        status = 1;
        console.error(`FAIL ${err instanceof StepError ? err.message : err.stack}`);
        console.error(`     logs of the processes: ${tmp}`);
    } finally {
        clearTimeout(timer);
        if (children.browser) await children.browser.close().catch(() => {});
        if (children.site) await children.site.close().catch(() => {});
        await children.StopAll();
        if (status === 0) rmSync(tmp, { recursive: true, force: true });
    }
    return status;
}

Main().then(
    (code) => process.exit(code),
    (err) => {
        console.error(`leaderboard e2e: ${err.stack ?? err}`);
        process.exit(1);
    },
);
