// WebAssembly against native, side by side in one run (a measurement, not a
// test), then the page in headless Chromium:
//   node bench/web_benchmark.mjs [ROUNDS]
// after tools/web.sh --build and a host build (build/host: bench/
// web_side_by_side, tools/wavelet-smooth).  Prints medians and ratios:
//   one raman_denoise call (native: the kernels this processor runs, AVX2
//   where it has them; WebAssembly: 128-bit SIMD), a batch of 1000 spectra on
//   one thread, the reader on a 10,000-spectrum map in long format; then the
//   time from choosing a file to its plot on the page, for the bundled example
//   and for that map, on the page's threads and on one thread.
// Environment: WSJ_WASM_BUILD, WSJ_CHROMIUM as for web/tests.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { loadModule, rasterMap, realFiles, root } from '../web/tests/fixtures.mjs';

const rounds = Number(process.argv[2] ?? 7);
const native = join(root, 'build/host/bench/web_side_by_side');
const folder = mkdtempSync(join(tmpdir(), 'wsj-web-bench-'));
const spectrumFile = join(folder, 'spectrum.txt');
const mapFile = join(folder, 'map_10000.txt');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const time = (work) => {
  const start = performance.now();
  work();
  return performance.now() - start;
};

// The example's intensities, and a 100 x 100 map of 90 shifts.
const example = readFileSync(realFiles[0], 'utf8').trim().split('\n').slice(1).map((line) => Number(line.split(',')[1]));
writeFileSync(spectrumFile, `${example.join('\n')}\n`);
writeFileSync(mapFile, rasterMap(100, 100, 90));
const mapBytes = readFileSync(mapFile);

const m = await loadModule();
const ws = await m.load();
const spectrum = Float64Array.from(example);
const batch = new Float64Array(1000 * 1501);
for (let k = 0; k < 1000; ++k) batch.set(spectrum, k * 1501);

const wasm = { oneCallMs: [], batch1000Ms: [], readMapMs: [] };
const nativeRounds = { oneCallMs: [], batch1000Ms: [], readMapMs: [] };
for (let round = 0; round < rounds; ++round) {
  // Native and WebAssembly alternate, so that both see the same machine.
  const figures = JSON.parse(execFileSync(native, [spectrumFile, mapFile, '1'], { encoding: 'utf8' }));
  for (const key of Object.keys(nativeRounds)) nativeRounds[key].push(figures[key]);
  // Exact edges: the work of one raman_denoise call, as the native side does.
  wasm.oneCallMs.push(time(() => { for (let k = 0; k < 200; ++k) ws.denoise(spectrum, { exact: true }); }) / 200);
  wasm.batch1000Ms.push(time(() => ws.denoiseBatch(batch, { samples: 1501, exact: true, threads: 1 })));
  wasm.readMapMs.push(time(() => ws.read(mapBytes, 'map.txt')));
}

console.log(`WebAssembly (Node ${process.version}, 128-bit SIMD) against native, median of ${rounds} rounds`);
console.log('task                          native ms   WebAssembly ms   ratio');
for (const [key, label] of [['oneCallMs', 'one raman_denoise call'], ['batch1000Ms', 'batch of 1000, one thread'],
  ['readMapMs', 'reader, 10,000-spectrum map']]) {
  const a = median(nativeRounds[key]);
  const b = median(wasm[key]);
  console.log(`${label.padEnd(29)} ${a.toFixed(3).padStart(9)}   ${b.toFixed(3).padStart(14)}   ${(b / a).toFixed(2)}`);
}

// The page: from choosing a file to its plot, served cross-origin isolated
// (the threaded module, one thread per processor up to 16) and without
// (one thread).
const { launchBrowser, startServer } = await import('../web/tests/browser_session.mjs');
for (const isolated of [true, false]) {
  const { server, address } = await startServer({ isolated });
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(600_000);
    await page.setViewport({ width: 1200, height: 1000 });
    await page.goto(address);
    await page.waitForSelector('body[data-ready="true"]');
    const threads = await page.$eval('body', (b) => b.dataset.threads);
    console.log(`\nThe page in headless Chromium, ${isolated ? 'cross-origin isolated' : 'not isolated'} ` +
      `(${threads} thread${threads === '1' ? '' : 's'}): choosing a file to its plot, median`);
    for (const [label, path, times] of [['the example (1 spectrum)', realFiles[0], rounds],
      ['the 10,000-spectrum map', mapFile, 3]]) {
      const figures = [];
      for (let round = 0; round < times; ++round) {
        const listed = await page.$$eval('#file-list li', (items) => items.length);
        const input = await page.$('#file-input');
        const start = performance.now();
        await input.uploadFile(path);
        await page.waitForFunction((count) => {
          const items = document.querySelectorAll('#file-list li');
          return items.length === count && items[count - 1].dataset.status === 'done'
            && document.querySelector('#plot canvas') !== null;
        }, { polling: 'raf' }, listed + 1);
        figures.push(performance.now() - start);
      }
      console.log(`${label.padEnd(29)} ${median(figures).toFixed(0).padStart(9)} ms`);
    }
  } finally {
    await browser.close();
    server.kill();
  }
}
