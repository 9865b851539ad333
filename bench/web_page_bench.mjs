// The page's own benchmark, in headless Chromium: from the files given
// (the drop) to the model drawn with its info, for two textured grids of a
// few thousand faces with their two images; the median of RUNS, against
// the goal of one second. Exits 1 when the goal is missed.
//
// usage: node bench/web_page_bench.mjs [WEB_DIR [RUNS [SIDE]]]
// (WEB_DIR build/web, made by scripts/web.sh; SIDE 40: 2 x 1600 quads)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launchChromium } from '../scripts/chromium.mjs';
import { serve } from '../tests/web/static_server.mjs';
import { writeTexturedGrids } from '../tests/web/textured_grids.mjs';

const [webDir = 'build/web', runs = '5', side = '40'] = process.argv.slice(2);
const kGoalMs = 1000;
const work = mkdtempSync(join(tmpdir(), 'cob-page-bench-'));
const { model, images } = writeTexturedGrids(work, Number(side));
const browser = await launchChromium();
const server = await serve(resolve(webDir));
const times = [];
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(`${server.url}index.html`);
  for (let run = 0; run < Number(runs); ++run) {
    await page.evaluate(() => {
      document.body.dataset.state = 'asked';
      performance.clearMeasures();
    });
    await page.setInputFiles('#file-input', [model, ...images]);
    await page.waitForFunction(() => ['shown', 'failed'].includes(document.body.dataset.state), null, { timeout: 60000 });
    const result = await page.evaluate(() => ({
      state: document.body.dataset.state,
      error: document.getElementById('error').textContent,
      ms: performance.getEntriesByName('cob-model-shown').at(-1)?.duration,
      found: document.querySelectorAll('[data-texture].found').length,
    }));
    if (result.state !== 'shown' || result.found !== 2) throw new Error(`not shown with both textures: ${result.error}`);
    times.push(result.ms);
  }
} finally {
  await server.close();
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
const faces = 2 * Number(side) ** 2;
console.log(`${faces} faces, 2 textures: files given to model shown, median of ${times.length}: ` +
            `${median.toFixed(0)} ms (runs ${times.map((t) => t.toFixed(0)).join(', ')} ms); goal ${kGoalMs} ms: ` +
            `${median <= kGoalMs ? 'met' : 'missed'}`);
process.exitCode = median <= kGoalMs ? 0 : 1;
