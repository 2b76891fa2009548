// The page in a real browser (Chromium headless, driven by puppeteer-core):
// files dropped give a plot, a report and downloads byte for byte as
// wavelet-smooth writes them; a map shows its band images; cancel stops a
// large map; a bad file says why; nothing is requested once the page has
// loaded.  Screenshots go to WSJ_WEB_ARTEFACTS (default build/web-tests).
//   WSJ_WASM_BUILD, WSJ_CLI  as for the unit tests
//   WSJ_CHROMIUM             the browser (default: chromium on PATH)
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, cpus, tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, siteFolder, startServer } from '../browser_session.mjs';
import { cliOutput, loadModule, rasterMap, realFiles, root } from '../fixtures.mjs';

const artefacts = process.env.WSJ_WEB_ARTEFACTS ?? join(root, 'build/web-tests');
// Waits scale with the machine: 2 cores get the longest.
const patience = Math.max(1, 8 / Math.max(1, cpus().length)) * 30_000;

let server;
let browser;
let page;
let downloads;
let m;
const requested = [];     // every request the page or its worker made
const problems = [];      // console errors and page errors
let servedAtLoad = 0;

before(async () => {
  mkdirSync(artefacts, { recursive: true });
  m = await loadModule();
  server = await startServer();
  browser = await launchBrowser();
  page = await browser.newPage();
  page.setDefaultTimeout(patience);
  await page.setViewport({ width: 1200, height: 1000 });
  page.on('request', (request) => requested.push(request.url()));
  page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
  page.on('pageerror', (error) => problems.push(error.message));
  downloads = mkdtempSync(join(tmpdir(), 'wsj-downloads-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.goto(server.address);
  await page.waitForSelector('body[data-ready="true"]');
  servedAtLoad = server.served.length;
});

after(async () => {
  await browser?.close();
  server?.server.kill();
});

// Chooses files as a user would, and waits until the page has taken them.
async function drop(paths) {
  const listed = await page.$$eval('#file-list li', (items) => items.length);
  const input = await page.$('#file-input');
  await input.uploadFile(...paths);
  await page.waitForFunction((count) => document.querySelectorAll('#file-list li').length === count, {},
    listed + paths.length);
}

async function waitUntilIdle() {
  await page.waitForFunction(() => document.body.dataset.busy === 'false' &&
    ![...document.querySelectorAll('#file-list li')].some((li) => li.dataset.status === 'queued'
      || li.dataset.status === 'working'));
}

// Shows the result of the file `name`, the one dropped last of that name
// (the list is drawn anew as files finish, so the button is found and
// clicked in the page).
async function showFile(name) {
  const found = await page.evaluate((wanted) => {
    const button = [...document.querySelectorAll('#file-list button')]
      .findLast((b) => b.textContent.startsWith(`${wanted}:`));
    button?.click();
    return Boolean(button);
  }, name);
  assert.ok(found, `${name} is in the list`);
  // The result laid out (plot and map view drawn) before anything is clicked.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// The status of the last file dropped, and the page's message.
async function lastStatus() {
  return page.evaluate(() => ({
    status: [...document.querySelectorAll('#file-list li')].at(-1)?.dataset.status,
    message: document.getElementById('message').textContent,
  }));
}

// Clicks a download button (of the page `on`) and returns the bytes of the
// file it saved.
async function downloaded(buttonId, name, on = page) {
  const target = join(downloads, name);
  rmSync(target, { force: true });
  await on.click(`#${buttonId}`);
  const deadline = Date.now() + patience;
  while (!existsSync(target) || readdirSync(downloads).some((f) => f.endsWith('.crdownload'))) {
    if (Date.now() > deadline) throw new Error(`${name} was not downloaded`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return readFileSync(target);
}

// The page's name for a download: NAME.denoised.EXT, or NAME.denoised.csv
// for an SPC file (a CSV table, as wavelet-smooth writes it).
function denoisedName(name) {
  const dot = name.lastIndexOf('.');
  if (/\.spc$/i.test(name)) return `${name.slice(0, dot)}.denoised.csv`;
  return dot > 0 ? `${name.slice(0, dot)}.denoised${name.slice(dot)}` : `${name}.denoised`;
}

async function screenshot(name) {
  await page.screenshot({ path: join(artefacts, `${name}.png`), fullPage: true });
}

// The folder of a file made for a test.
const made = mkdtempSync(join(tmpdir(), 'wsj-page-files-'));
function makeFile(name, content) {
  const path = join(made, name);
  writeFileSync(path, content);
  return path;
}

describe('the page', () => {
  test('served cross-origin isolated, it denoises on threads (one per processor, at most 16)', async () => {
    assert.equal(await page.evaluate(() => crossOriginIsolated), true);
    const threads = Number(await page.$eval('body', (b) => b.dataset.threads));
    // The processors this process may run on, as the browser counts them.
    assert.equal(threads, Math.min(16, availableParallelism()));
    assert.match(await page.$eval('#engine', (e) => e.textContent), threads > 1 ? /\d+ threads\.$/ : /one thread\.$/);
  });

  test('the example: a plot, a report and the CLI\'s bytes', async () => {
    await page.select('#despike', 'off');
    await drop([realFiles[0]]);
    await waitUntilIdle();
    await showFile('raman_example.csv');
    assert.ok(await page.$('#plot canvas'), 'the plot is drawn');
    const cells = await page.$$eval('#report tbody tr:first-child td', (tds) => tds.map((td) => td.textContent));
    assert.equal(cells.length, 13);
    assert.ok(Number(cells[2]) > 0 && Number(cells[4]) > 0, `noise and peak height filled: ${cells}`);
    const expected = cliOutput(m.commandWords(realFiles[0], { report: true }));
    assert.ok((await downloaded('download-csv', 'raman_example.denoised.csv')).equals(expected.csv));
    assert.ok((await downloaded('download-report', 'raman_example.report.csv')).equals(expected.report));
    await screenshot('example');
  });

  test('real exports dropped together, each downloaded as the CLI writes it', async () => {
    const exports = realFiles.slice(1);
    await page.select('#despike', 'auto');
    await drop(exports);
    await waitUntilIdle();
    for (const file of exports) {
      const name = basename(file);
      await showFile(name);
      const expected = cliOutput(m.commandWords(file, { despike: 'auto' }));
      assert.ok((await downloaded('download-csv', denoisedName(name))).equals(expected.csv), name);
      assert.ok(await page.$('#plot canvas'), `${name} is plotted`);
    }
  });

  test('exact edges: the downloads are the CLI\'s with --exact', async () => {
    const files = [realFiles[0], realFiles.find((f) => f.includes('map_3_points'))];
    await page.select('#despike', 'off');
    await page.click('#exact');
    try {
      await drop(files);
      await waitUntilIdle();
      for (const file of files) {
        const name = basename(file);
        await showFile(name);
        assert.match(await page.$eval('#command', (e) => e.textContent), / --exact /);
        const expected = cliOutput(m.commandWords(file, { exact: true }));
        assert.ok((await downloaded('download-csv', denoisedName(name))).equals(expected.csv), name);
      }
    } finally {
      await page.click('#exact');
    }
  });

  test('a map: band images before and after, a click picks a point', async () => {
    const path = makeFile('raster_map.txt', rasterMap(12, 9, 240, { spikeEvery: 7 }));
    await page.select('#despike', 'map');
    await drop([path]);
    await waitUntilIdle();
    await showFile('raster_map.txt');
    assert.equal(await page.$eval('#map-view', (e) => e.hidden), false, 'the map view shows');
    const colours = await page.$eval('#map-after', (canvas) => {
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      return new Set(Array.from({ length: data.length / 4 }, (_, i) => data[4 * i] * 65536 + data[4 * i + 1] * 256
        + data[4 * i + 2])).size;
    });
    assert.ok(colours > 10, `the band image has structure (${colours} colours)`);
    const canvas = await page.$('#map-before');
    const box = await canvas.boundingBox();
    // The point in column 5, row 3 (from 1): index 2 * 12 + 4.
    await canvas.click({ offset: { x: (4.5 / 12) * box.width, y: (2.5 / 9) * box.height } });
    assert.equal(await page.$eval('#spectrum-choice', (s) => s.value), String(2 * 12 + 4));
    await page.focus('#map-before');
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.$eval('#spectrum-choice', (s) => s.value), String(2 * 12 + 5), 'arrow keys move');
    const expected = cliOutput(m.commandWords(path, { despike: 'map' }));
    assert.ok((await downloaded('download-csv', 'raster_map.denoised.txt')).equals(expected.csv));
    await screenshot('map');
  });

  test('cancel stops a large map, and the page goes on working', async () => {
    const path = makeFile('large_map.txt', rasterMap(60, 50, 200));
    await page.select('#despike', 'off');
    await drop([path]);
    await page.waitForFunction(() => Number(document.getElementById('progress').value) > 0);
    await screenshot('progress');
    await page.click('#cancel');
    await page.waitForFunction(() => document.getElementById('message').textContent.startsWith('Cancelled'));
    assert.equal(await page.$eval('#progress-area', (e) => e.hidden), true);
    assert.equal((await lastStatus()).status, 'cancelled');
    await page.waitForSelector('body[data-ready="true"]');
    await drop([realFiles[0]]);
    await waitUntilIdle();
    assert.deepEqual(await lastStatus(), { status: 'done', message: '' });
  });

  test('a file that is no spectrum: a message that names it and says why', async () => {
    const path = makeFile('not_a_spectrum.txt', 'this is a letter,\nnot a table of numbers.\n');
    await page.select('#despike', 'off');
    await drop([path]);
    await waitUntilIdle();
    const message = await page.$eval('#message', (e) => e.textContent);
    assert.match(message, /^not_a_spectrum\.txt/);
    assert.throws(() => cliOutput(m.commandWords(path, {})), 'the CLI refuses it too');
    assert.equal((await lastStatus()).status, 'error');
    await screenshot('bad-file');
  });

  test('every control has a label, and the file chooser opens from the keyboard', async () => {
    const unlabelled = await page.$$eval('input, select, button, canvas', (elements) => elements
      .filter((e) => e.type !== 'file' && !e.labels?.length && !e.closest('[aria-label]') && !e.textContent.trim())
      .map((e) => e.id || e.outerHTML.slice(0, 60)));
    assert.deepEqual(unlabelled, []);
    await page.bringToFront();
    await page.focus('#choose');
    // The key goes to the button once it has the focus, and once the
    // browser intercepts file choosers (a round trip to the page after the
    // request: a busy browser may otherwise open its own chooser first).
    await page.waitForFunction(() => document.activeElement?.id === 'choose');
    const choosing = page.waitForFileChooser();
    await page.evaluate(() => document.activeElement?.id);
    await page.keyboard.press('Enter');
    const chooser = await choosing;
    assert.ok(chooser.isMultiple());
    await chooser.cancel();
  });

  test('served without cross-origin isolation: one thread, the same bytes', async () => {
    const plain = await startServer({ isolated: false });
    const other = await browser.newPage();
    try {
      other.setDefaultTimeout(patience);
      other.on('pageerror', (error) => problems.push(error.message));
      await other.goto(plain.address);
      await other.waitForSelector('body[data-ready="true"]');
      assert.equal(await other.evaluate(() => crossOriginIsolated), false);
      assert.equal(await other.$eval('body', (b) => b.dataset.threads), '1');
      const session = await other.createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      const path = makeFile('plain_map.txt', rasterMap(8, 6, 240, { spikeEvery: 5 }));
      await other.select('#despike', 'map');
      await (await other.$('#file-input')).uploadFile(path);
      await other.waitForFunction(() => document.querySelector('#file-list li')?.dataset.status === 'done');
      const csv = await downloaded('download-csv', 'plain_map.denoised.txt', other);
      assert.ok(csv.equals(cliOutput(m.commandWords(path, { despike: 'map' })).csv));
    } finally {
      await other.close();
      plain.server.kill();
    }
  });

  test('isolated, but the threaded module cannot be had: one thread', async () => {
    const site = mkdtempSync(join(tmpdir(), 'wsj-site-'));
    cpSync(siteFolder, site, { recursive: true });
    writeFileSync(join(site, 'lib-threads/wavelet_smooth_wasm.wasm'), 'not a module');
    const broken = await startServer({ folder: site });
    const other = await browser.newPage();
    try {
      other.setDefaultTimeout(patience);
      other.on('pageerror', (error) => problems.push(error.message));
      await other.goto(broken.address);
      await other.waitForSelector('body[data-ready="true"]');
      assert.equal(await other.evaluate(() => crossOriginIsolated), true);
      assert.equal(await other.$eval('body', (b) => b.dataset.threads), '1');
      await (await other.$('#file-input')).uploadFile(realFiles[0]);
      await other.waitForFunction(() => document.querySelector('#file-list li')?.dataset.status === 'done');
    } finally {
      await other.close();
      broken.server.kill();
      rmSync(site, { recursive: true, force: true });
    }
  });

  test('nothing is requested after the page has loaded, and nothing but the page\'s own files at all', () => {
    assert.deepEqual(server.served.slice(servedAtLoad), [], 'requests after load');
    const foreign = requested.filter((url) => !url.startsWith(server.address) && !url.startsWith('blob:')
      && !url.startsWith('data:'));
    assert.deepEqual(foreign, []);
    assert.deepEqual(problems, []);
  });
});
