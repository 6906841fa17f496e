// Headless Chromium from Debian's package, driven by playwright-core. We never download a browser:
// MT_CHROMIUM names the executable, else the first chromium found on PATH.
import { accessSync, constants } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

const CANDIDATES = ['chromium', 'chromium-browser'];

export function FindChromium() {
    const fromEnv = process.env.MT_CHROMIUM;
    if (fromEnv) return fromEnv;
    for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
        if (!dir) continue;
        for (const name of CANDIDATES) {
            const candidate = path.join(dir, name);
            try {
                accessSync(candidate, constants.X_OK);
                return candidate;
            } catch {
                // not here
            }
        }
    }
    throw new Error('no chromium on PATH (Debian package "chromium"; or set MT_CHROMIUM to its path)');
}

export async function LaunchChromium() {
    return chromium.launch({
        executablePath: FindChromium(),
        headless: true,
        args: [
            '--disable-gpu',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            '--disable-quic',
        ],
    });
}

// A phone held upright: what the game is made for.
export const PHONE = {
    viewport: { width: 390, height: 844 },
    deviceScaleFactor: 3,
    isMobile: true,
    hasTouch: true,
};
