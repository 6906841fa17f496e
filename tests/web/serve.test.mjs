// The site's static server: what a browser needs (types, HEAD, the index), and nothing outside
// the site folder however the path is spelled.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startServer } from '../../tools/web/serve.mjs';

let base;
let server;

// Raw request: the path goes on the wire exactly as written (no URL normalisation).
function Get(rawPath, method = 'GET') {
    return new Promise((resolve, reject) => {
        const req = http.request({ host: '127.0.0.1', port: server.port, path: rawPath, method }, (res) => {
            const chunks = [];
            res.on('data', (c) => chunks.push(c));
            res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString() }));
        });
        req.on('error', reject);
        req.end();
    });
}

before(async () => {
    base = mkdtempSync(path.join(os.tmpdir(), 'mt-serve-'));
    const site = path.join(base, 'site');
    mkdirSync(path.join(site, 'sub'), { recursive: true });
    writeFileSync(path.join(site, 'index.html'), '<!doctype html><title>home</title>');
    writeFileSync(path.join(site, 'game.js'), 'let x = 1;');
    writeFileSync(path.join(site, 'game.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
    writeFileSync(path.join(site, 'manifest.webmanifest'), '{}');
    writeFileSync(path.join(site, 'sw.js'), 'self;');
    writeFileSync(path.join(site, 'icon.svg'), '<svg/>');
    writeFileSync(path.join(site, 'icon.png'), 'png');
    writeFileSync(path.join(site, 'blob.bin'), 'bin');
    writeFileSync(path.join(site, 'sub', 'index.html'), 'sub');
    writeFileSync(path.join(base, 'secret.txt'), 'secret');
    writeFileSync(path.join(base, 'site-other.txt'), 'beside');
    symlinkSync(path.join(base, 'secret.txt'), path.join(site, 'link-out.txt'));
    mkdirSync(path.join(site, 'linked-index'));
    symlinkSync(path.join(base, 'secret.txt'), path.join(site, 'linked-index', 'index.html'));
    server = await startServer({ root: site, port: 0 });
});

after(async () => {
    await server.close();
    rmSync(base, { recursive: true, force: true });
});

describe('what a browser asks for', () => {
    const cases = [
        ['/game.wasm', 'application/wasm'],
        ['/game.js', 'text/javascript; charset=utf-8'],
        ['/sw.js', 'text/javascript; charset=utf-8'],
        ['/index.html', 'text/html; charset=utf-8'],
        ['/manifest.webmanifest', 'application/manifest+json'],
        ['/icon.svg', 'image/svg+xml'],
        ['/icon.png', 'image/png'],
        ['/blob.bin', 'application/octet-stream'],
    ];
    for (const [file, type] of cases) {
        test(`${file} is served as ${type}, uncompressed, with its length`, async () => {
            const res = await Get(file);
            assert.equal(res.status, 200);
            assert.equal(res.headers['content-type'], type);
            assert.equal(res.headers['content-encoding'], undefined);
            assert.equal(Number(res.headers['content-length']), Buffer.byteLength(res.body));
        });
    }

    test('a folder serves its index.html, a query string is ignored', async () => {
        assert.equal((await Get('/')).body, '<!doctype html><title>home</title>');
        assert.equal((await Get('/?v=3')).body, '<!doctype html><title>home</title>');
        assert.equal((await Get('/sub/')).body, 'sub');
    });

    test('HEAD sends the headers without the body; other methods are refused', async () => {
        const head = await Get('/game.js', 'HEAD');
        assert.equal(head.status, 200);
        assert.equal(head.headers['content-length'], '10');
        assert.equal(head.body, '');
        const post = await Get('/game.js', 'POST');
        assert.equal(post.status, 405);
        assert.equal(post.headers.allow, 'GET, HEAD');
    });

    test('a missing file is 404', async () => {
        assert.equal((await Get('/nothing.js')).status, 404);
    });

    test('it listens on the loopback address only', () => {
        assert.match(server.url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
    });
});

describe('nothing outside the site folder', () => {
    const escapes = [
        '/../secret.txt',
        '/sub/../../secret.txt',
        '/%2e%2e/secret.txt',
        '/%2E%2E%2Fsecret.txt',
        '/..%2fsecret.txt',
        '/..%5csecret.txt',
        '/../site-other.txt',
        '//etc/passwd',
        '/%00index.html',
        '/%zz',
        '/link-out.txt',
        '/linked-index/',
        '/linked-index',
        '/linked-index/index.html',
    ];
    for (const raw of escapes) {
        test(`${raw} is refused`, async () => {
            const res = await Get(raw);
            assert.notEqual(res.status, 200);
            assert.doesNotMatch(res.body, /secret|beside|root:/);
        });
    }
});
