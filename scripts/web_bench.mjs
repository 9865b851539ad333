// Converts a model to .glb in the page's module (build/web/, headless
// Chromium, served) and with the native cobtool, and prints both times
// (median of RUNS), their ratio, the wasm memory's peak beside the native
// peak, and the module's size gzip'd. Exits 1 when the page takes more than
// 3 times as long as cobtool.
//
// usage: node scripts/web_bench.mjs COBTOOL WEB_DIR MODEL [RUNS]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, extname, join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const [cobtool, webDir, model] = process.argv.slice(2, 5).map((p) => p && resolve(p));
const runs = Number(process.argv[5] ?? 3);
if (!cobtool || !webDir || !model) {
  console.error('usage: node scripts/web_bench.mjs COBTOOL WEB_DIR MODEL [RUNS]');
  process.exit(2);
}
const work = mkdtempSync(join(tmpdir(), 'web-bench-'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

const nativeSeconds = [];
const nativeKb = [];
for (let i = 0; i < runs; ++i) {
  const out = join(work, `${basename(model, extname(model))}.glb`);
  const start = process.hrtime.bigint();
  const run = spawnSync('/usr/bin/time', ['-f', '%M', cobtool, 'convert', model, out, '--force'],
                        { env: { ...process.env, HOME: work }, encoding: 'utf8' });
  nativeSeconds.push(Number(process.hrtime.bigint() - start) / 1e9);
  if (run.status !== 0) throw new Error(run.stderr);
  nativeKb.push(Number(run.stderr.trim().split('\n').at(-1)));
}

const server = createServer((request, response) => {
  const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  const file = path === '/model' ? model : join(webDir, path);
  if (!file.startsWith(webDir) && file !== model || !existsSync(file) || statSync(file).isDirectory()) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { 'content-type': extname(file) === '.html' ? 'text/html' : 'text/javascript' });
  response.end(readFileSync(file));
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium' });
let page;
try {
  const tab = await browser.newPage();
  await tab.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  await tab.waitForFunction(() => window.cobfilter !== undefined);
  page = await tab.evaluate(async ([name, runs]) => {
    const bytes = new Uint8Array(await (await fetch('/model')).arrayBuffer());
    let start = performance.now();
    await cobfilter.open([{ name, bytes }]);
    const openSeconds = (performance.now() - start) / 1000;
    const seconds = [];
    let size = 0;
    for (let i = 0; i < runs; ++i) {
      start = performance.now();
      size = (await cobfilter.convert('glb')).length;
      seconds.push((performance.now() - start) / 1000);
    }
    return { openSeconds, seconds, size, heapBytes: cobfilter.heapBytes };
  }, [basename(model), runs]);
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}

const mib = (bytes) => (bytes / 1048576).toFixed(1);
const nativeTime = median(nativeSeconds);
const pageTime = median(page.seconds);
const moduleGzip = gzipSync(readFileSync(join(webDir, 'cobfilter.js')), { level: 9 }).length;
console.log(`model: ${basename(model)}, ${mib(statSync(model).size)} MiB; .glb ${mib(page.size)} MiB`);
console.log(`native cobtool convert: ${nativeTime.toFixed(2)} s, peak ${mib(median(nativeKb) * 1024)} MiB`);
console.log(`page convert: ${pageTime.toFixed(2)} s (open ${page.openSeconds.toFixed(2)} s), ` +
            `wasm memory peak ${mib(page.heapBytes)} MiB`);
console.log(`ratio: ${(pageTime / nativeTime).toFixed(2)} (goal: at most 3)`);
console.log(`module (build/web/cobfilter.js) gzip'd: ${(moduleGzip / 1024).toFixed(0)} KiB`);
process.exitCode = pageTime <= 3 * nativeTime ? 0 : 1;
