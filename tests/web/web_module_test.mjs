// The page's module (build/web/cobfilter.js) in headless Chromium, served by
// a small static server and opened from the folder: for each sample and
// fixture, open gives cobtool's info --json and convert the bytes cobtool
// convert writes (a .gltf's zip holds the files cobtool writes); a hostile
// file is refused with cobtool's sentence and the module goes on working;
// the textures a model misses are named, and found once they are given;
// the hostile .cob and .scn generators' files give what cobtool gives.
// Exits 77 (skipped) only when there is no Chromium.
//
// usage: node tests/web/web_module_test.mjs COBTOOL WEB_DIR SAMPLES_DIR
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync, existsSync,
         mkdirSync, copyFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, dirname, extname, join, relative, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { isDeepStrictEqual } from 'node:util';
import { unzipSync } from 'fflate';
import { chromium } from 'playwright-core';

const [cobtool, webDir, samplesDir] = process.argv.slice(2).map((p) => p && resolve(p));
if (!cobtool || !webDir) {
  console.error('usage: node tests/web/web_module_test.mjs COBTOOL WEB_DIR [SAMPLES_DIR]');
  process.exit(2);
}
const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const fixtures = join(root, 'tests/fixtures');
const work = mkdtempSync(join(tmpdir(), 'web-module-'));
const home = join(work, 'home');
mkdirSync(home);

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = spawnSync('which', [name], { encoding: 'utf8' });
    if (found.status === 0) return found.stdout.trim();
  }
  return null;
}

// cobtool run natively in folder, the settings of nobody.
function native(folder, args) {
  const run = spawnSync(cobtool, args, { cwd: folder, env: { ...process.env, HOME: home },
                                         maxBuffer: 1 << 30 });
  return { status: run.status, out: run.stdout.toString(), err: run.stderr.toString() };
}

function filesBelow(folder, prefix = '') {
  const found = {};
  for (const name of readdirSync(folder).sort()) {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) Object.assign(found, filesBelow(path, `${prefix}${name}/`));
    else found[prefix + name] = new Uint8Array(readFileSync(path));
  }
  return found;
}

// What cobtool convert writes for the model: its files by name.
function nativeConversion(folder, model, format, flags) {
  const out = mkdtempSync(join(work, 'out-'));
  const name = `${basename(model, extname(model))}.${format}`;
  const run = native(folder, ['convert', model, join(out, name), ...flags]);
  const files = run.status === 0 ? filesBelow(out) : {};
  rmSync(out, { recursive: true });
  return { run, files, name };
}

// A small BMP, two by two pixels, 24 bits.
function smallBmp() {
  const rows = 2, rowBytes = 8;
  const bytes = Buffer.alloc(54 + rows * rowBytes);
  bytes.write('BM', 0);
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeUInt32LE(54, 10);
  bytes.writeUInt32LE(40, 14);
  bytes.writeInt32LE(2, 18);
  bytes.writeInt32LE(2, 22);
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(24, 28);
  for (let i = 54; i < bytes.length; ++i) bytes[i] = (i * 37) & 0xff;
  return bytes;
}

// The cases: each model with the files beside it that it may use.
function cases() {
  const listed = [];
  const add = (folder, model, beside = []) => listed.push({ folder, model, beside });
  for (const folder of [fixtures, join(fixtures, 'edge'), join(fixtures, 'gltf'), samplesDir]) {
    if (!folder || !existsSync(folder)) continue;
    for (const name of readdirSync(folder).sort()) {
      if (['.cob', '.scn', '.gltf', '.glb'].includes(extname(name).toLowerCase())) add(folder, name);
    }
  }
  // A textured model with one of its two images: dwarf.jpg found, elf hat.bmp not.
  const textured = join(work, 'textured');
  mkdirSync(textured);
  copyFileSync(join(fixtures, 'edge/shader_box_texture.cob'), join(textured, 'box.cob'));
  copyFileSync(join(root, '../shared/images/progressive_extraneous_bytes.jpg'),
               join(textured, 'dwarf.jpg'));
  add(textured, 'box.cob', ['dwarf.jpg']);
  // Hostile files that cobtool reads, with what it makes of their numbers.
  const hostile = join(work, 'hostile-cob');
  mkdirSync(hostile);
  const generators = join(root, '../shared/hostile');
  for (const [generator, args, name] of [['f1.py', ['200', '1000000'], 'f1.cob'],
                                         ['f4b.py', [], 'f4b.cob'], ['f4d.py', [], 'f4d.cob'],
                                         ['f6.py', ['300'], 'f6.scn'], ['f9.py', [], 'f9.cob'],
                                         ['f10.py', ['50'], 'f10.cob']]) {
    writeFileSync(join(hostile, name), execFileSync('python3', [join(generators, generator), ...args],
                                                    { env: { ...process.env, PYTHONPATH: generators } }));
    add(hostile, name);
  }
  return listed;
}

// The module copies a .gltf's images beside it, for its zip.
const conversions = [
  ['glb', {}, []], ['gltf', {}, ['--copy-textures']], ['cob', { ascii: true }, ['--ascii']],
  ['cob', { binary: true }, ['--binary']], ['scn', { ascii: true }, ['--ascii']],
  ['scn', { binary: true }, ['--binary']],
  // Flags with values, and those of more than one word.
  ['cob', { ascii: true, rescale: 50 }, ['--ascii', '--rescale', '50']],
  ['glb', { noAnimation: true }, ['--no-animation']],
];

function serve(folder) {
  const types = { '.html': 'text/html', '.js': 'text/javascript' };
  const server = createServer((request, response) => {
    const path = join(folder, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (!path.startsWith(folder) || !existsSync(path) || statSync(path).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[extname(path)] ?? 'application/octet-stream' });
    response.end(readFileSync(path));
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

let failures = 0;
let checks = 0;
function check(ok, what) {
  ++checks;
  if (!ok) {
    ++failures;
    console.log(`FAILED: ${what}`);
  }
}

// Calls in the page, the bytes going both ways as base64.
const inPage = {
  async open(tab, files) {
    return tab.evaluate(async (given) => {
      const decode = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
      let fractions = [];
      try {
        const info = await cobfilter.open(given.map((f) => ({ name: f.name, bytes: decode(f.data) })),
                                          { onProgress: (f) => fractions.push(f) });
        return { info, messages: cobfilter.messages, fractions };
      } catch (error) {
        return { error: error.message, isError: error instanceof Error, errorInfo: error.info,
                 messages: cobfilter.messages };
      }
    }, files.map(({ name, bytes }) => ({ name, data: Buffer.from(bytes).toString('base64') })));
  },
  async convert(tab, format, options) {
    const result = await tab.evaluate(async ([f, o]) => {
      try {
        const bytes = await cobfilter.convert(f, o);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) {
          text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        }
        return { data: btoa(text), isBytes: bytes instanceof Uint8Array };
      } catch (error) {
        return { error: error.message };
      }
    }, [format, options]);
    if (result.data !== undefined) result.bytes = new Uint8Array(Buffer.from(result.data, 'base64'));
    return result;
  },
  missingTextures: (tab) => tab.evaluate(() => cobfilter.missingTextures()),
};

function sameBytes(a, b) {
  return a.length === b.length && Buffer.from(a).equals(Buffer.from(b));
}

async function checkCase(tab, { folder, model, beside }) {
  const label = relative(root, join(folder, model)) || model;
  const files = [model, ...beside].map((name) => ({ name, bytes: readFileSync(join(folder, name)) }));
  const opened = await inPage.open(tab, files);
  const info = native(folder, ['info', '--json', model]);
  const warnings = info.err.split('\n').filter((l) => l.length > 0);
  check(isDeepStrictEqual(opened.messages, warnings), `${label}: messages are cobtool's warnings`);
  if (info.status === 0) {
    check(isDeepStrictEqual(opened.info, JSON.parse(info.out)), `${label}: open gives info --json`);
    const fractions = opened.fractions ?? [];
    check(fractions[0] === 0 && fractions.indexOf(1) === fractions.length - 1 &&
          fractions.every((f, i) => i === 0 || f >= fractions[i - 1]),
          `${label}: progress goes from 0 to 1, told once at the end (${fractions})`);
    // Told as the model is read: a large one is read in several pieces.
    if (files[0].bytes.length > 256 * 1024) {
      check(fractions.some((f) => f > 0 && f < 1), `${label}: progress between (${fractions})`);
    }
  } else {
    // A damaged file: refused with cobtool's first line, what was read beside it.
    const sentence = warnings[0].replace(/^cobtool: /, '');
    check(opened.isError && opened.error === sentence, `${label}: rejected with "${sentence}"`);
    check(isDeepStrictEqual(opened.errorInfo, JSON.parse(info.out)), `${label}: the error's info`);
  }
  for (const [format, options, flags] of conversions) {
    const what = `${label} -> ${format} ${flags.join(' ')}`;
    const expected = nativeConversion(folder, model, format, flags);
    const got = await inPage.convert(tab, format, options);
    if (expected.run.status !== 0) {
      check(got.error !== undefined, `${what}: refused as natively`);
      continue;
    }
    check(got.isBytes, `${what}: a Uint8Array`);
    const names = Object.keys(expected.files);
    if (names.length === 1) {
      check(got.bytes && sameBytes(got.bytes, expected.files[expected.name]), `${what}: same bytes`);
    } else {
      const entries = got.bytes ? unzipSync(got.bytes) : {};
      check(isDeepStrictEqual(Object.keys(entries).sort(), names.sort()), `${what}: the zip's names`);
      for (const name of names) {
        check(entries[name] && sameBytes(entries[name], expected.files[name]), `${what}: ${name}`);
      }
    }
  }
}

// Given as a folder is: the names of its files start with the folder's.
async function checkTextures(tab) {
  const folder = join(work, 'textured');
  const given = (name) => ({ name: `textured/${name}`, bytes: readFileSync(join(folder, name)) });
  const opened = await inPage.open(tab, [given('box.cob'), given('dwarf.jpg')]);
  const info = native(work, ['info', '--json', 'textured/box.cob']);
  check(isDeepStrictEqual(opened.info, JSON.parse(info.out)), "textures: the folder's model opens");
  check(isDeepStrictEqual(await inPage.missingTextures(tab), ['elf hat.bmp']),
        'textures: elf hat.bmp is missing');
  writeFileSync(join(folder, 'elf hat.bmp'), smallBmp());
  await inPage.open(tab, [given('elf hat.bmp')]);
  check(isDeepStrictEqual(await inPage.missingTextures(tab), []), 'textures: none missing once given');
  const expected = nativeConversion(work, 'textured/box.cob', 'gltf', ['--copy-textures']);
  const got = await inPage.convert(tab, 'gltf', {});
  const entries = got.bytes ? unzipSync(got.bytes) : {};
  const names = Object.keys(expected.files).sort();
  check(names.length === 3, `textures: the .gltf and its two images natively (${names})`);
  check(isDeepStrictEqual(Object.keys(entries).sort(), names), 'textures: the zip holds them');
  for (const name of names) {
    check(entries[name] && sameBytes(entries[name], expected.files[name]), `textures: ${name}`);
  }
  rmSync(join(folder, 'elf hat.bmp'));
}

async function checkHostile(tab) {
  const made = join(work, 'hostile');
  execFileSync('python3', [join(root, '../shared/hostile/gltf/make.py'), made]);
  const folder = join(made, 'deep_extras/in');
  const expected = native(folder, ['info', '--json', 'm.gltf']);
  check(expected.status === 1, 'hostile: native info refuses it');
  const sentence = JSON.parse(expected.out).error;
  const opened = await inPage.open(tab, [{ name: 'm.gltf', bytes: readFileSync(join(folder, 'm.gltf')) }]);
  check(opened.isError && opened.error === sentence, `hostile: rejected with "${sentence}" (${opened.error})`);
  // The module goes on working; calls made at once are done in turn.
  const cube = { name: 'demo_cube.cob', data: readFileSync(join(fixtures, 'demo_cube.cob')).toString('base64') };
  const again = await tab.evaluate(async (given) => {
    const bytes = Uint8Array.from(atob(given.data), (c) => c.charCodeAt(0));
    const [info, glb] = await Promise.all([cobfilter.open([{ name: given.name, bytes }]),
                                           cobfilter.convert('glb')]);
    return { file: info.file, glb: Array.from(glb) };
  }, cube);
  check(again.file === 'demo_cube.cob', 'hostile: the next file opens');
  const expectedGlb = nativeConversion(fixtures, 'demo_cube.cob', 'glb', []);
  check(sameBytes(new Uint8Array(again.glb), expectedGlb.files['demo_cube.glb']),
        'hostile: the next file converts, after its open');
}

const executablePath = findChromium();
if (!executablePath) {
  console.log('SKIPPED: no chromium on PATH (scripts/deps.sh installs it; CHROMIUM names another)');
  process.exit(77);
}
const browser = await chromium.launch({
  executablePath,
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--no-first-run'],
});
const server = await serve(webDir);
try {
  const places = {
    served: `http://127.0.0.1:${server.address().port}/index.html`,
    'file://': pathToFileURL(join(webDir, 'index.html')).href,
  };
  const all = cases();
  for (const [how, url] of Object.entries(places)) {
    const tab = await browser.newPage();
    const pageErrors = [];
    tab.on('pageerror', (error) => pageErrors.push(error.message));
    await tab.goto(url);
    await tab.waitForFunction(() => window.cobfilter !== undefined);
    const before = failures;
    for (const one of all) await checkCase(tab, one);
    await checkTextures(tab);
    await checkHostile(tab);
    check(pageErrors.length === 0, `${how}: no page errors (${pageErrors.join('; ')})`);
    console.log(`${how}: ${all.length} models, ${failures - before} failures`);
    await tab.close();
  }
} finally {
  server.close();
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`${checks - failures} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
