// The page's screenshots for the documentation, made the
// same way every time: a fresh headless Chromium, a 1200 x 900 window, the
// page of the WebAssembly build served cross-origin isolated, and one file
// dropped on it each:
//   page.png  the bundled example (data/example/raman_example.csv): plot
//             and quality report;
//   map.png   a 12 x 9 raster map in long format made from a measured
//             spectrum (web/tests/fixtures.mjs): the band images before and
//             after, a point picked.
//   node web/screenshot.mjs OUTPUT_DIR
// after tools/web.sh --build (and npm ci in web/).  Environment:
// WSJ_WASM_BUILD (default build/wasm), WSJ_CHROMIUM (default: chromium on
// PATH).
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { launchBrowser, startServer } from './tests/browser_session.mjs';
import { rasterMap, realFiles } from './tests/fixtures.mjs';

const output = process.argv[2];
if (!output) {
  console.error('usage: node web/screenshot.mjs OUTPUT_DIR');
  process.exit(2);
}
mkdirSync(output, { recursive: true });
const mapFile = join(mkdtempSync(join(tmpdir(), 'wsj-screenshot-')), 'raster_map.txt');
writeFileSync(mapFile, rasterMap(12, 9, 240));

// Loads the page afresh, sets the despiking, drops `file`, waits for its
// plot and returns the page.
async function pageWith(browser, address, file, despike) {
  const page = await browser.newPage();
  page.setDefaultTimeout(120_000);
  await page.setViewport({ width: 1200, height: 900 });
  await page.goto(address);
  await page.waitForSelector('body[data-ready="true"]');
  await page.select('#despike', despike);
  await (await page.$('#file-input')).uploadFile(file);
  await page.waitForFunction(() => document.querySelector('#file-list li')?.dataset.status === 'done'
    && document.querySelector('#plot canvas') !== null);
  return page;
}

const server = await startServer();
const browser = await launchBrowser();
try {
  const example = await pageWith(browser, server.address, realFiles[0], 'off');
  await example.screenshot({ path: resolve(output, 'page.png'), fullPage: true });

  const map = await pageWith(browser, server.address, mapFile, 'off');
  const canvas = await map.$('#map-before');
  const box = await canvas.boundingBox();
  // The point in column 5, row 3: its spectrum is plotted.
  await canvas.click({ offset: { x: (4.5 / 12) * box.width, y: (2.5 / 9) * box.height } });
  await (await map.$('#map-view')).screenshot({ path: resolve(output, 'map.png') });
} finally {
  await browser.close();
  server.server.kill();
}
console.log(`page.png and map.png in ${resolve(output)}`);
