// A small static file server for the browser build: the site folder as it is, on 127.0.0.1 only.
// No compression, so what a measurement counts is what the files weigh; no caching, so a reload
// after a rebuild always sees the new files (the service worker keeps its own copy for offline).
//
//   node tools/web/serve.mjs SITE_DIR [--port N]     (default 8080; 0 picks a free port)
//
// Imported by the end-to-end test and the measurement script: startServer({ root, port }).
import { createReadStream } from 'node:fs';
import { realpath, stat } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const HOST = '127.0.0.1';

const MIME_TYPES = new Map([
    ['.html', 'text/html; charset=utf-8'],
    ['.js', 'text/javascript; charset=utf-8'],
    ['.mjs', 'text/javascript; charset=utf-8'],
    ['.wasm', 'application/wasm'],
    ['.webmanifest', 'application/manifest+json'],
    ['.json', 'application/json'],
    ['.css', 'text/css; charset=utf-8'],
    ['.svg', 'image/svg+xml'],
    ['.png', 'image/png'],
    ['.ico', 'image/x-icon'],
    ['.wav', 'audio/wav'],
    ['.txt', 'text/plain; charset=utf-8'],
    ['.map', 'application/json'],
]);

export function MimeTypeOf(filePath) {
    return MIME_TYPES.get(path.extname(filePath).toLowerCase()) ?? 'application/octet-stream';
}

function IsInside(root, candidate) {
    const rel = path.relative(root, candidate);
    return rel === '' || (rel !== '..' && !rel.startsWith('..' + path.sep) && !path.isAbsolute(rel));
}

// The file a request path names, or null when it names nothing we serve: a path that leaves the
// site folder (by "..", an encoded separator or a link pointing out), a bad escape, a NUL byte.
export async function ResolveRequestPath(rootReal, urlPath) {
    let decoded;
    try {
        decoded = decodeURIComponent(urlPath);
    } catch {
        return null;
    }
    if (decoded.includes('\0') || decoded.includes('\\')) return null;
    const candidate = path.resolve(rootReal, '.' + decoded);
    if (!IsInside(rootReal, candidate)) return null;
    let real;
    try {
        real = await realpath(candidate);
    } catch {
        return null;
    }
    if (!IsInside(rootReal, real)) return null;
    let info = await stat(real);
    if (info.isDirectory()) {
        // A folder's index is a file like any other: a link out of the site is refused here too.
        try {
            real = await realpath(path.join(real, 'index.html'));
        } catch {
            return null;
        }
        if (!IsInside(rootReal, real)) return null;
        info = await stat(real);
    }
    return info.isFile() ? { file: real, size: info.size } : null;
}

function SendError(res, status, text) {
    res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(text) });
    res.end(text);
}

async function Handle(rootReal, req, res) {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
        res.setHeader('Allow', 'GET, HEAD');
        SendError(res, 405, 'method not allowed\n');
        return;
    }
    const urlPath = (req.url ?? '/').split(/[?#]/, 1)[0];
    if (!urlPath.startsWith('/')) {
        SendError(res, 400, 'bad request\n');
        return;
    }
    const found = await ResolveRequestPath(rootReal, urlPath);
    if (!found) {
        SendError(res, 404, 'not found\n');
        return;
    }
    res.setHeader('Content-Type', MimeTypeOf(found.file));
    res.setHeader('Content-Length', found.size);
    res.setHeader('Cache-Control', 'no-cache');
    res.setHeader('X-Content-Type-Options', 'nosniff');
    res.writeHead(200);
    if (req.method === 'HEAD') {
        res.end();
        return;
    }
    const stream = createReadStream(found.file);
    stream.on('error', () => res.destroy());
    stream.pipe(res);
}

// Starts serving ROOT; resolves to { url, port, close() } once it listens. `onServed`, when given,
// hears of every answered request: { method, url, status, bytes } (bytes: the body sent).
export async function startServer({ root, port = 8080, onServed = null }) {
    const rootReal = await realpath(root);
    const server = http.createServer((req, res) => {
        if (onServed) {
            res.once('finish', () => {
                const isBody = req.method === 'GET' && res.statusCode === 200;
                const bytes = isBody ? Number(res.getHeader('Content-Length') ?? 0) : 0;
                onServed({ method: req.method, url: req.url, status: res.statusCode, bytes });
            });
        }
        Handle(rootReal, req, res).catch(() => {
            if (!res.headersSent) SendError(res, 500, 'internal error\n');
            else res.destroy();
        });
    });
    await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, HOST, () => {
            server.off('error', reject);
            resolve();
        });
    });
    const actualPort = server.address().port;
    return {
        port: actualPort,
        url: `http://${HOST}:${actualPort}/`,
        close: () =>
            new Promise((resolve) => {
                server.close(() => resolve());
                server.closeAllConnections();
            }),
    };
}

async function Main(argv) {
    const args = argv.slice(2);
    let root = null;
    let port = 8080;
    for (let i = 0; i < args.length; ++i) {
        if (args[i] === '--port' && i + 1 < args.length) {
            port = Number(args[++i]);
        } else if (!args[i].startsWith('--') && root === null) {
            root = args[i];
        } else {
            console.error(`unknown argument: ${args[i]}`);
            return 2;
        }
    }
    if (root === null || !Number.isInteger(port) || port < 0 || port > 65535) {
        console.error('usage: node tools/web/serve.mjs SITE_DIR [--port N]');
        return 2;
    }
    let served;
    try {
        served = await startServer({ root, port });
    } catch (err) {
        console.error(`cannot serve ${root} on port ${port}: ${err.message}`);
        return 1;
    }
    console.log(`Merge Trails: ${served.url}  (Ctrl-C stops)`);
    const stop = () => served.close().then(() => process.exit(0));
    process.on('SIGINT', stop);
    process.on('SIGTERM', stop);
    return null;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    Main(process.argv).then((code) => {
        if (code !== null) process.exit(code);
    });
}
