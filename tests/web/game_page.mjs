// Driving the game page the way a finger does: real touch events at the cells the page reports,
// and reading back what the page says it shows (window.mergeTrails).

export const STEP_TIMEOUT_MS = 45_000;

export class StepError extends Error {}

export async function WaitReady(page, timeoutMs = STEP_TIMEOUT_MS) {
    await page.waitForFunction(() => window.mergeTrails && window.mergeTrails.ready, null, { timeout: timeoutMs });
    await page.evaluate(() => window.mergeTrails.ready);
}

// A screen takes input once it has finished coming in (the page may report the transition either
// as its own screen or as a flag beside the screen).
export const IsHome = (s) => s.screen === 'AtHome' && !s.transitioning;
export const IsPlaying = (s) => s.screen === 'AtPlay' && !s.transitioning;

export function State(page) {
    return page.evaluate(() => window.mergeTrails.state());
}

// Polls the page's state until `accept` holds; the message says what never came.
export async function WaitForState(page, what, accept, timeoutMs = STEP_TIMEOUT_MS) {
    const deadline = Date.now() + timeoutMs;
    let last = null;
    for (;;) {
        last = await State(page);
        if (accept(last)) return last;
        if (Date.now() > deadline) {
            throw new StepError(`timed out waiting for ${what}; last state: ${Describe(last)}`);
        }
        await page.waitForTimeout(50);
    }
}

// Waits until the board and the score have not changed for `quietMs` (the turn and the new
// blocks have finished arriving).
export async function WaitForQuietBoard(page, quietMs = 1500, timeoutMs = STEP_TIMEOUT_MS) {
    const deadline = Date.now() + timeoutMs;
    let last = await State(page);
    let since = Date.now();
    while (Date.now() - since < quietMs) {
        if (Date.now() > deadline) throw new StepError(`the board never settled; last state: ${Describe(last)}`);
        await page.waitForTimeout(100);
        const now = await State(page);
        if (BoardKey(now) !== BoardKey(last)) {
            last = now;
            since = Date.now();
        }
    }
    return last;
}

export function Numbers(state) {
    return state.cells.map((c) => c.number);
}

function BoardKey(state) {
    return `${state.screen}|${state.level}|${state.score}|${Numbers(state).join(',')}`;
}

export function Describe(state) {
    if (!state) return 'none';
    return `screen ${state.screen}, level ${state.level}, score ${state.score}, board [${Numbers(state).join(' ')}]`;
}

export function Centre(rect) {
    return { x: rect.x + rect.w / 2, y: rect.y + rect.h / 2 };
}

// Two playable cells touch when they sit side by side in a row or a column with no cell between
// (a gap in the board is a missing cell, so its neighbours are two pitches apart).
export function AreNeighbours(a, b) {
    const ca = Centre(a);
    const cb = Centre(b);
    const dx = Math.abs(ca.x - cb.x);
    const dy = Math.abs(ca.y - cb.y);
    const w = Math.min(a.w, b.w);
    const h = Math.min(a.h, b.h);
    const isSameRow = dy < h / 4 && dx > w / 2 && dx < w * 1.5;
    const isSameColumn = dx < w / 4 && dy > h / 2 && dy < h * 1.5;
    return isSameRow || isSameColumn;
}

// The shortest path a player could draw that merges two equal blocks: from a block through empty
// cells to a block of the same number. Cell indices in the page's order, or null.
export function FindMergePath(cells) {
    let best = null;
    for (let start = 0; start < cells.length; ++start) {
        const n = cells[start].number;
        if (n === 0) continue;
        const previous = new Map([[start, -1]]);
        const queue = [start];
        let end = -1;
        while (queue.length > 0 && end < 0) {
            const at = queue.shift();
            for (let next = 0; next < cells.length; ++next) {
                if (previous.has(next) || !AreNeighbours(cells[at], cells[next])) continue;
                const m = cells[next].number;
                if (m !== 0 && m !== n) continue;
                previous.set(next, at);
                if (m === n) {
                    end = next;
                    break;
                }
                queue.push(next);
            }
        }
        if (end < 0) continue;
        const path = [];
        for (let at = end; at >= 0; at = previous.get(at)) path.unshift(at);
        if (!best || path.length < best.length) best = path;
    }
    return best;
}

function NextFrame(page) {
    return page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// A finger drag through the centres of the given cells, as real touch events (CDP), with frames
// drawn between the moves so the game samples every cell on the way; `keepDown` leaves the finger
// on the last cell.
export async function DrawPath(page, cdp, cells, path, { keepDown = false } = {}) {
    const points = path.map((i) => Centre(cells[i]));
    const touch = (p) => [{ x: p.x, y: p.y, id: 0, radiusX: 4, radiusY: 4, force: 1 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: touch(points[0]) });
    await NextFrame(page);
    const stepsPerCell = 4;
    for (let k = 1; k < points.length; ++k) {
        const from = points[k - 1];
        const to = points[k];
        for (let s = 1; s <= stepsPerCell; ++s) {
            const t = s / stepsPerCell;
            const p = { x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t };
            await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: touch(p) });
            await NextFrame(page);
        }
    }
    if (keepDown) return;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await NextFrame(page);
}

export async function TapPlay(page) {
    const state = await State(page);
    if (!state.playButton || !(state.playButton.w > 0)) {
        throw new StepError(`the page reports no play button; state: ${Describe(state)}`);
    }
    const c = Centre(state.playButton);
    await page.touchscreen.tap(c.x, c.y);
}

// The game keeps all its integers in one localStorage value, a "key=value" line each. It
// writes "update" = 8 on its first launch, which tells us which value it is without
// hard-wiring the key here.
export async function StoreKey(page) {
    const storeKey = await page.evaluate(() => {
        for (let i = 0; i < localStorage.length; ++i) {
            const key = localStorage.key(i);
            if (('\n' + localStorage.getItem(key)).includes('\nupdate=8\n')) return key;
        }
        return null;
    });
    if (storeKey === null) {
        const keys = await page.evaluate(() => Object.keys(localStorage));
        throw new StepError(`cannot find the game's saved "update" value in localStorage (keys: ${keys.join(', ')})`);
    }
    return storeKey;
}

// Writes the values into the store before the game's next load in this context reads it (once:
// later loads see whatever the game saved itself). Other saved values stay as they are.
export async function SeedNextLoad(context, storeKey, values) {
    const marker = `mt-e2e-seed-${Date.now()}-${Math.random()}`;
    await context.addInitScript(
        ([k, v, m]) => {
            if (sessionStorage.getItem(m) !== null) return;
            sessionStorage.setItem(m, '1');
            const saved = new Map();
            for (const line of (localStorage.getItem(k) || '').split('\n')) {
                const at = line.lastIndexOf('=');
                if (at > 0) saved.set(line.slice(0, at), line.slice(at + 1));
            }
            for (const [key, value] of Object.entries(v)) saved.set(key, String(value));
            let text = '';
            for (const [key, value] of saved) text += `${key}=${value}\n`;
            localStorage.setItem(k, text);
        },
        [storeKey, values, marker],
    );
}
