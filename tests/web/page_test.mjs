// The page and the embeddable viewer (build/web/) in headless Chromium,
// served and opened from the folder: each model's info is cobtool's JSON,
// its downloads are cobtool's bytes, the picture shows it (on a desktop's
// and a phone's screen, saved to OUT_DIR to look at), a damaged file gives
// cobtool's sentence and leaves the page working (a truncated sample, no
// trueSpace file, a hostile glTF of SAMPLES_DIR/../hostile/), the
// animation moves, images dropped afterwards are found. Exits 1 when a
// check fails.
//
// usage: node page_test.mjs WEB_DIR COBTOOL TEST_SCENE_WRITER SAMPLES_DIR FIXTURES_DIR OUT_DIR
//        [served|file]...
// (TEST_SCENE_WRITER: gltf_blender_test_scene, whose scene has hidden
// objects, saved views and textures in a folder beside it)
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, relative, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { unzipSync } from 'fflate';
import { launchChromium } from '../../scripts/chromium.mjs';
import { serve } from './static_server.mjs';
import { writeTexturedGrids } from './textured_grids.mjs';

const [webDir, cobtool, sceneWriter, samples, fixtures, outDir, ...modeArgs] =
  process.argv.slice(2).map((arg, i) => (i < 6 ? resolve(arg) : arg));
if (!outDir) {
  console.error('usage: node page_test.mjs WEB_DIR COBTOOL TEST_SCENE_WRITER SAMPLES_DIR FIXTURES_DIR OUT_DIR [served|file]...');
  process.exit(2);
}
const modes = modeArgs.length ? modeArgs : ['served', 'file'];
mkdirSync(outDir, { recursive: true });
const work = mkdtempSync(join(tmpdir(), 'cob-page-'));
// A folder of one scene with two of its three images, one in maps/.
const sceneFolder = join(work, 'scene');
execFileSync(sceneWriter, [join(work, 'written')]);
mkdirSync(join(sceneFolder, 'maps'), { recursive: true });
for (const file of ['scene.scn', 'wood.png', 'maps/stone.png']) {
  writeFileSync(join(sceneFolder, file), readFileSync(join(work, 'written', 'models', file)));
}

const models = [
  ...['molecule.cob', 'molecule_ascii.cob', 'spider_4_3.cob', 'spider_4_3_ascii.cob', 'spider_6_6.cob',
      'spider_6_6_ascii.cob'].map((name) => join(samples, name)),
  ...['animated_hand.cob', 'demo_cube.cob', 'lights_cameras.scn', 'lights_cameras_ascii.scn',
      'edge/shader_box_texture.cob', 'edge/demo_cube_crlf.cob', 'gltf/rig.glb'].map((name) => join(fixtures, name)),
];

// cobtool run in a folder on a name in it, as the page names the model.
function runCobtool(args, cwd) {
  const run = spawnSync(cobtool, args, { cwd, encoding: 'buffer' });
  return { status: run.status, stdout: run.stdout.toString(), stderr: run.stderr.toString() };
}
// `from`: the folder the page was given, which the model's name starts at.
function cobtoolInfo(model, from = dirname(model)) {
  return JSON.parse(runCobtool(['info', '--json', relative(from, model)], from).stdout);
}
// The folder of the bytes cobtool writes converting `model` (in its own
// folder, with the images beside it) to OUT.EXTENSION.
function cobtoolConvert(model, extension, flags) {
  const folder = mkdtempSync(join(work, 'convert-'));
  const run = runCobtool(['convert', basename(model), join(folder, `out.${extension}`), ...flags], dirname(model));
  assert.equal(run.status, 0, run.stderr);
  return folder;
}

const failures = [];
async function check(name, body) {
  try {
    await body();
    console.log(`ok    ${name}`);
  } catch (error) {
    failures.push(name);
    console.log(`FAIL  ${name}\n${String(error.stack ?? error).replace(/^/gm, '      ')}`);
  }
}

// How many pixels of the picture differ from the page's background, and
// how many from the picture kept as `compareWith` (kept as `keepAs`).
function picture(page, selector, { keepAs, compareWith } = {}) {
  return page.evaluate(([selector, keepAs, compareWith]) => {
    const canvas = document.querySelector(selector);
    const flat = document.createElement('canvas');
    [flat.width, flat.height] = [canvas.width, canvas.height];
    const context = flat.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const pixels = context.getImageData(0, 0, flat.width, flat.height).data;
    const background = [0.85, 0.87, 0.9].map((linear) => {
      const srgb = linear <= 0.0031308 ? linear * 12.92 : 1.055 * linear ** (1 / 2.4) - 0.055;
      return Math.round(srgb * 255);
    });
    window.kept ??= {};
    const other = window.kept[compareWith];
    let covered = 0;
    let changed = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      if (Math.abs(pixels[i] - background[0]) + Math.abs(pixels[i + 1] - background[1]) +
          Math.abs(pixels[i + 2] - background[2]) > 6) ++covered;
      if (other && Math.abs(pixels[i] - other[i]) + Math.abs(pixels[i + 1] - other[i + 1]) +
          Math.abs(pixels[i + 2] - other[i + 2]) > 6) ++changed;
    }
    if (keepAs) window.kept[keepAs] = pixels;
    return { covered, changed, total: pixels.length / 4 };
  }, [selector, keepAs, compareWith]);
}

async function openFiles(page, files, input = '#file-input') {
  await page.evaluate(() => { document.body.dataset.state = 'asked'; });
  await page.setInputFiles(input, files);
  await page.waitForFunction(() => ['shown', 'failed'].includes(document.body.dataset.state), null, { timeout: 60000 });
  return page.evaluate(() => ({ state: document.body.dataset.state, error: document.getElementById('error').textContent }));
}

async function shownInfo(page) {
  return JSON.parse(await page.locator('#info-json').textContent());
}

async function download(page, label) {
  const [saved] = await Promise.all([page.waitForEvent('download'),
                                     page.click(`#download-buttons button[data-name="${label}"]`)]);
  return { name: saved.suggestedFilename(), bytes: readFileSync(await saved.path()) };
}

const kDownloads = [
  { label: '.glb', extension: 'glb', flags: [] },
  { label: '.cob binary', extension: 'cob', flags: ['--binary'] },
  { label: '.cob ASCII', extension: 'cob', flags: ['--ascii'] },
  { label: '.scn binary', extension: 'scn', flags: ['--binary'] },
  { label: '.scn ASCII', extension: 'scn', flags: ['--ascii'] },
];

// Each download of `model` is what cobtool writes; the .gltf a zip of the
// .gltf and the images cobtool copies beside it.
async function checkDownloads(page, model) {
  for (const { label, extension, flags } of kDownloads) {
    const saved = await download(page, label);
    const folder = cobtoolConvert(model, extension, flags);
    assert.ok(readFileSync(join(folder, `out.${extension}`)).equals(saved.bytes), `${label} differs from cobtool's`);
  }
  const saved = await download(page, '.gltf (zip with images)');
  const folder = cobtoolConvert(model, 'gltf', ['--copy-textures']);
  const zipped = saved.name.endsWith('.zip') ? unzipSync(saved.bytes) : { [`${basename(saved.name)}`]: saved.bytes };
  const gltf = Object.entries(zipped).find(([name]) => name.endsWith('.gltf'));
  assert.ok(gltf, `no .gltf in ${saved.name}`);
  // cobtool names the images it copies after OUT: here out_*, in the zip after the model.
  const base = basename(gltf[0], '.gltf');
  const renamed = (name) => name.replace(/^out_/, `${base}_`);
  assert.equal(Buffer.from(gltf[1]).toString(), readFileSync(join(folder, 'out.gltf'), 'utf8')
    .replaceAll('"out_', `"${base}_`).replaceAll('"out"', `"${base}"`));
  const copied = readdirSync(folder).filter((name) => name !== 'out.gltf');
  assert.deepEqual(Object.keys(zipped).filter((name) => name !== gltf[0]).sort(), copied.map(renamed).sort());
  for (const name of copied) assert.ok(readFileSync(join(folder, name)).equals(Buffer.from(zipped[renamed(name)])), name);
}

const browser = await launchChromium();
const server = await serve(webDir);
try {
  for (const mode of modes) {
    const base = mode === 'served' ? server.url : `${pathToFileURL(webDir).href}/`;
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${base}index.html`);
    await check(`${mode}: from the top, the keyboard reaches the controls in order, with focus shown`, async () => {
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'choose-files');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'choose-folder');
      const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
      assert.notEqual(outline, 'none');
      assert.equal(await page.locator('div[onclick], span[onclick]').count(), 0);
    });


    for (const model of models) {
      const name = basename(model);
      await check(`${mode}: ${name} shows cobtool's info and the model`, async () => {
        const opened = await openFiles(page, [model]);
        assert.equal(opened.state, 'shown', opened.error);
        const info = cobtoolInfo(model);
        assert.deepEqual(await shownInfo(page), info);
        // The import's messages are listed as cobtool's listing words them.
        const listed = await page.$$eval('.messages li', (items) => items.map((item) => item.textContent));
        const said = runCobtool(['info', basename(model)], dirname(model)).stdout;
        for (const line of listed.slice(0, info.messages.length)) assert.ok(said.includes(`  ${line}\n`), line);
        assert.equal(listed.filter((line) => /^(warning|error): /.test(line)).length, info.messages.length);
        const texts = listed.map((line) => line.replace(/^cobtool: [^:]*: /, ''));
        assert.equal(new Set(texts).size, texts.length, `a message listed twice: ${listed}`);
        const seen = await picture(page, '#viewer canvas');
        assert.ok(seen.covered > seen.total / 200, `${seen.covered} of ${seen.total} pixels show the model`);
        await page.screenshot({ path: join(outDir, `${mode}-${name}.png`) });
      });
    }

    await check(`${mode}: a file dropped on the page opens`, async () => {
      const bytes = readFileSync(join(fixtures, 'demo_cube.cob')).toString('base64');
      await page.evaluate((bytes) => {
        document.body.dataset.state = 'asked';
        const transfer = new DataTransfer();
        transfer.items.add(new File([Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0))], 'dropped_cube.cob'));
        document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, bytes);
      await page.waitForFunction(() => ['shown', 'failed'].includes(document.body.dataset.state));
      assert.equal((await shownInfo(page)).file, 'dropped_cube.cob');
    });

    await check(`${mode}: the downloads of molecule.cob and lights_cameras.scn are cobtool's bytes`, async () => {
      for (const model of [join(samples, 'molecule.cob'), join(fixtures, 'lights_cameras.scn')]) {
        assert.equal((await openFiles(page, [model])).state, 'shown');
        await checkDownloads(page, model);
      }
    });

    await check(`${mode}: textures named are missing until dropped in, then drawn`, async () => {
      const folder = mkdtempSync(join(work, 'grids-'));
      const { model, images } = writeTexturedGrids(folder, 8);
      assert.equal((await openFiles(page, [model])).state, 'shown');
      const states = () => page.$$eval('[data-texture]', (items) => items.map((item) => `${item.dataset.texture} ${item.className}`));
      assert.deepEqual(await states(), ['red.png missing', 'blue.png missing']);
      await picture(page, '#viewer canvas', { keepAs: 'untextured' });
      assert.equal((await openFiles(page, [images[0]])).state, 'shown');
      assert.deepEqual(await states(), ['red.png found', 'blue.png missing']);
      assert.equal((await openFiles(page, [images[1]])).state, 'shown');
      assert.deepEqual(await states(), ['red.png found', 'blue.png found']);
      const textured = await picture(page, '#viewer canvas', { compareWith: 'untextured' });
      assert.ok(textured.changed > 100, `${textured.changed} pixels changed with the textures`);
      await page.screenshot({ path: join(outDir, `${mode}-textured.png`) });
      await checkDownloads(page, model);
    });

    await check(`${mode}: the object tree selects, hides and frames an object`, async () => {
      assert.equal((await openFiles(page, [join(samples, 'molecule.cob')])).state, 'shown');
      const row = page.locator('.tree li', { has: page.locator('.object-name', { hasText: /^Sphere$/ }) }).first();
      await picture(page, '#viewer canvas', { keepAs: 'whole' });
      await row.locator('.object-name').first().click();
      assert.equal(await row.locator('.object-name').first().getAttribute('aria-current'), 'true');
      const outlined = await picture(page, '#viewer canvas', { keepAs: 'outlined', compareWith: 'whole' });
      assert.ok(outlined.changed > 20, `${outlined.changed} pixels changed with the outline`);
      await row.getByRole('button', { name: 'Show Sphere' }).first().click();
      assert.equal(await row.getByRole('button', { name: 'Show Sphere' }).first().getAttribute('aria-pressed'), 'false');
      const hidden = await picture(page, '#viewer canvas', { keepAs: 'hidden', compareWith: 'outlined' });
      assert.ok(hidden.changed > 1000, `${hidden.changed} pixels changed hiding the sphere`);
      await row.getByRole('button', { name: 'Frame Sphere' }).first().click();
      const framed = await picture(page, '#viewer canvas', { compareWith: 'hidden' });
      assert.ok(framed.changed > 1000, `${framed.changed} pixels changed framing the sphere`);
    });

    await check(`${mode}: a folder: its images found, its hidden objects drawn on asking`, async () => {
      const opened = await openFiles(page, sceneFolder, '#folder-input');
      assert.equal(opened.state, 'shown', opened.error);
      const model = join(sceneFolder, 'scene.scn');
      assert.deepEqual(await shownInfo(page), cobtoolInfo(model, work));
      const states = await page.$$eval('[data-texture]', (items) => items.map((item) => `${item.dataset.texture} ${item.className}`));
      assert.deepEqual(states, ['WOOD.PNG found', 'C:\\project\\maps\\stone.png found', 'tiles.png missing']);
      assert.match(await page.locator('label', { has: page.locator('#show-left-out') }).textContent(), /\(5\)/);
      await picture(page, '#viewer canvas', { keepAs: 'shown' });
      await page.check('#show-left-out');
      const all = await picture(page, '#viewer canvas', { compareWith: 'shown' });
      assert.ok(all.changed > 100, `${all.changed} pixels changed drawing the hidden objects`);
      await page.screenshot({ path: join(outDir, `${mode}-folder-with-hidden.png`) });
      await page.uncheck('#show-left-out');
      await checkDownloads(page, model);
    });

    await check(`${mode}: saved views are drawn and looked through on asking`, async () => {
      assert.equal((await openFiles(page, [join(fixtures, 'lights_cameras.scn')])).state, 'shown');
      assert.match(await page.locator('label', { has: page.locator('#show-left-out') }).textContent(), /\(3\)/);
      const views = await page.$$eval('#camera option', (options) => options.map((option) => option.textContent));
      assert.deepEqual(views, ['Free view', 'Camera,1', 'View 0,Perspective (saved view)', 'View 1 (saved view)',
                               'View 2 (saved view)']);
      await picture(page, '#viewer canvas', { keepAs: 'free' });
      await page.selectOption('#camera', { label: 'View 0,Perspective (saved view)' });
      const through = await picture(page, '#viewer canvas', { compareWith: 'free' });
      assert.ok(through.changed > 1000, `${through.changed} pixels changed looking through the view`);
      await page.locator('#viewer canvas').screenshot({ path: join(outDir, `${mode}-saved-view.png`) });
      await page.selectOption('#camera', { label: 'Free view' });
    });

    await check(`${mode}: a large file shows its progress while the page answers`, async () => {
      const folder = mkdtempSync(join(work, 'large-'));
      const { model, images } = writeTexturedGrids(folder, 300);
      await page.evaluate(() => {
        document.body.dataset.state = 'asked';
        // Each frame while the work goes on notes the progress shown.
        window.progressSeen = [];
        const note = () => {
          window.progressSeen.push(document.getElementById('progress').value);
          if (document.body.dataset.state !== 'shown') requestAnimationFrame(note);
        };
        requestAnimationFrame(note);
      });
      await page.setInputFiles('#file-input', [model, ...images]);
      // The page's own script runs while the work goes on: it sees itself working.
      const working = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve({
        state: document.body.dataset.state, progress: !document.getElementById('progress').hidden,
        status: document.getElementById('status-text').textContent }))));
      assert.deepEqual(working, { state: 'working', progress: true, status: 'Reading grids.cob…' });
      await page.waitForFunction(() => ['shown', 'failed'].includes(document.body.dataset.state), null, { timeout: 120000 });
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'shown');
      assert.equal(await page.evaluate(() => document.getElementById('progress').hidden), true);
      assert.equal((await shownInfo(page)).objects[0].faces, 90000);
      const seen = await page.evaluate(() => window.progressSeen);
      assert.ok(new Set(seen.filter((value) => value > 0 && value < 1)).size >= 3, `progress shown: ${seen}`);
    });

    await check(`${mode}: the animation at two times gives two pictures`, async () => {
      assert.equal((await openFiles(page, [join(fixtures, 'animated_hand.cob')])).state, 'shown');
      const setTime = (fraction) => page.$eval('#time', (slider, fraction) => {
        slider.value = String(Number(slider.max) * fraction);
        slider.dispatchEvent(new Event('input'));
      }, fraction);
      await setTime(0);
      await picture(page, '#viewer canvas', { keepAs: 'start' });
      await page.locator('#viewer canvas').screenshot({ path: join(outDir, `${mode}-animation-start.png`) });
      await setTime(0.5);
      const later = await picture(page, '#viewer canvas', { compareWith: 'start' });
      await page.locator('#viewer canvas').screenshot({ path: join(outDir, `${mode}-animation-middle.png`) });
      assert.ok(later.changed > 50, `${later.changed} pixels changed between the two times`);
    });

    await check(`${mode}: a damaged or hostile file gives cobtool's sentence and the page goes on`, async () => {
      const truncated = join(work, 'truncated.cob');
      writeFileSync(truncated, readFileSync(join(samples, 'molecule.cob')).subarray(0, 300));
      const junk = join(work, 'junk.scn');
      writeFileSync(junk, 'hello\n');
      const before = join(fixtures, 'lights_cameras.scn');
      assert.equal((await openFiles(page, [before])).state, 'shown');
      // A glTF whose JSON nests 20,000 deep, from the hostile generators.
      const hostile = join(work, 'hostile');
      execFileSync('python3', [join(samples, '..', 'hostile', 'gltf', 'make.py'), hostile]);
      const deep = join(hostile, 'deep_extras', 'in', 'm.gltf');
      for (const damaged of [truncated, junk, deep]) {
        const said = runCobtool(['info', basename(damaged)], dirname(damaged));
        assert.notEqual(said.status, 0);
        const sentence = said.stderr.trim().split('\n').at(-1).replace(/^cobtool: /, '');
        const opened = await openFiles(page, [damaged]);
        assert.equal(opened.state, 'failed');
        assert.equal(opened.error, sentence);
      }
      // The downloads are still those of the model shown.
      assert.equal(await shownInfo(page).then((info) => info.file), 'lights_cameras.scn');
      const saved = await download(page, '.scn ASCII');
      assert.ok(readFileSync(join(cobtoolConvert(before, 'scn', ['--ascii']), 'out.scn')).equals(saved.bytes));
      const opened = await openFiles(page, [join(fixtures, 'demo_cube.cob')]);
      assert.equal(opened.state, 'shown', opened.error);
      assert.equal((await shownInfo(page)).objects[0].name, 'Cube');
    });

    await check(`${mode}: a phone's screen shows the model and nothing wider than it`, async () => {
      await page.setViewportSize({ width: 390, height: 844 });
      assert.equal((await openFiles(page, [join(samples, 'spider_6_6.cob')])).state, 'shown');
      // In the file's axes: the spider stands 3.3 tall along z.
      assert.equal(await page.locator('[data-fact="Size"]').textContent(), '6.23 × 8 × 3.299');
      await page.waitForTimeout(100);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= 390);
      const seen = await picture(page, '#viewer canvas');
      assert.ok(seen.covered > seen.total / 200, `${seen.covered} of ${seen.total} pixels show the model`);
      await page.screenshot({ path: join(outDir, `${mode}-phone.png`) });
      await page.screenshot({ path: join(outDir, `${mode}-phone-full.png`), fullPage: true });
      await page.setViewportSize({ width: 1280, height: 800 });
    });

    await check(`${mode}: no script error on the page`, async () => assert.deepEqual(errors, []));
    await page.close();

    await check(`${mode}: the embedded viewer shows its model`, async () => {
      const embedding = await browser.newPage({ viewport: { width: 800, height: 700 } });
      await embedding.goto(`${base}embed.html`);
      const viewer = embedding.locator('cob-viewer');
      await embedding.waitForFunction(() => ['shown', 'failed'].includes(document.querySelector('cob-viewer').dataset.state));
      if (mode === 'file') {
        // A page from a folder cannot fetch its model: it is chosen instead.
        assert.equal(await viewer.getAttribute('data-state'), 'failed');
        await embedding.setInputFiles('#files', [join(webDir, 'example', 'hand.cob')]);
        await embedding.waitForFunction(() => document.querySelector('cob-viewer').dataset.state === 'shown');
      }
      assert.equal(await viewer.getAttribute('data-state'), 'shown');
      const seen = await picture(embedding, 'cob-viewer canvas');
      assert.ok(seen.covered > seen.total / 500, `${seen.covered} of ${seen.total} pixels show the model`);
      await embedding.screenshot({ path: join(outDir, `${mode}-embed.png`) });
      await embedding.close();
    });
  }

  await check('served: the embedded viewer fetches the images its model names beside it', async () => {
    const folder = mkdtempSync(join(work, 'embedding-'));
    for (const script of ['cobfilter.js', 'cob-viewer.js']) writeFileSync(join(folder, script), readFileSync(join(webDir, script)));
    writeTexturedGrids(folder, 8);
    writeFileSync(join(folder, 'grids.html'), '<!doctype html><meta charset="utf-8"><style>.viewer { height: 300px }</style>' +
      '<script src="cobfilter.js"></script><script src="cob-viewer.js"></script><cob-viewer src="grids.cob"></cob-viewer>');
    const site = await serve(folder);
    try {
      const embedding = await browser.newPage({ viewport: { width: 600, height: 400 } });
      // The element shows the model, then again once it fetched the images.
      const loads = [];
      let bothShown;
      const shownTwice = new Promise((resolve) => { bothShown = resolve; });
      await embedding.exposeFunction('noteLoad', (missing) => {
        loads.push(missing);
        if (loads.length === 2) bothShown();
      });
      await embedding.addInitScript(() => document.addEventListener('load', (event) => {
        if (event.target.localName === 'cob-viewer') window.noteLoad(event.detail.missing);
      }, true));
      await embedding.goto(`${site.url}grids.html`);
      await shownTwice;
      assert.deepEqual(loads, [['red.png', 'blue.png'], []]);
      const seen = await picture(embedding, 'cob-viewer canvas');
      assert.ok(seen.covered > seen.total / 500, `${seen.covered} of ${seen.total} pixels show the model`);
      await embedding.screenshot({ path: join(outDir, 'served-embed-textured.png') });
      await embedding.close();
    } finally {
      await site.close();
    }
  });
} finally {
  await server.close();
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('all checks passed');
