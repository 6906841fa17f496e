// A run recorded by the native headless game, played again by the WebAssembly build under Node:
// both must end on the board and the score the run itself ended on.
//
//   node tests/web/replay_cross.mjs   (after the native build in build/ and the web build in build-web/)
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const sim = process.env.MT_SIM ?? path.join(repoRoot, 'build/frontends/headless/merge-trails-sim');
const wasmCheck = process.env.MT_REPLAY_CHECK ?? path.join(repoRoot, 'build-web/tools/replay_check/replay_check.js');

// A level over a relaunch, then the day's challenge: touches, the back key, a pause.
function Script(recording) {
    return [
        'now 2026-12-22T08:00:00Z', 'seed 11', 'pref lvl 12', 'pref update 8', 'pref coins 20',
        `record ${recording}`, 'start', 'run 0.5', 'tap 8', 'run 2',
        'path 4 9 8', 'run 3', 'path 2 3', 'run 2', 'pause', 'resume',
        'relaunch', 'run 1', 'tap 8', 'run 2', 'path 10 11', 'run 2', 'key Escape', 'run 2',
        'tap 0.27', 'run 1.5', 'path 8 9 10', 'run 2', 'path 35 34', 'run 2', 'dt 0.05',
        'state', 'stop', '',
    ].join('\n');
}

function Fail(message) {
    console.error(`replay_cross: ${message}`);
    process.exit(1);
}

const dir = mkdtempSync(path.join(os.tmpdir(), 'mt-replay-'));
try {
    const recording = path.join(dir, 'run.txt');
    const live = spawnSync(sim, [], { input: Script(recording), encoding: 'utf8' });
    if (live.status !== 0) Fail(`the native run failed: ${live.stderr}`);
    const ended = JSON.parse(live.stdout.trim().split('\n').pop());
    if (!ended.onDailyChallenge) Fail(`the run did not end on the daily challenge: ${live.stdout}`);

    const wasm = spawnSync(process.execPath, ['--no-experimental-fetch', wasmCheck, recording], { encoding: 'utf8' });
    if (wasm.status !== 0) Fail(`the WebAssembly replay failed (${wasm.status}): ${(wasm.stdout + wasm.stderr).slice(-2000)}`);
    const replayed = JSON.parse(wasm.stdout.trim()).state;

    const native = spawnSync(sim, ['--replay', recording], { encoding: 'utf8' });
    if (native.status !== 0) Fail(`the native replay failed: ${native.stderr}`);
    const nativeReplayed = JSON.parse(native.stdout.trim());

    for (const [name, s] of [['WebAssembly', replayed], ['native', nativeReplayed]]) {
        if (JSON.stringify(s.board) !== JSON.stringify(ended.board) || s.scores !== ended.scores ||
            s.onDailyChallenge !== ended.onDailyChallenge || s.levelNumber !== ended.levelNumber) {
            Fail(`the ${name} replay ended on board ${JSON.stringify(s.board)} with ${s.scores} points, ` +
                 `the run on ${JSON.stringify(ended.board)} with ${ended.scores}`);
        }
    }
    const bytes = readFileSync(recording).length;
    console.log(`replay_cross: the native run (${bytes} bytes recorded) replays to the same board and score natively and in WebAssembly`);
    console.log('1 passed, 0 failed');
} finally {
    rmSync(dir, { recursive: true, force: true });
}
