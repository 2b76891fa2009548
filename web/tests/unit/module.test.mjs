// The JS module under Node: the WebAssembly build gives the command-line
// tool's bytes for real files, the array calls agree with each other and
// with the file path bit for bit, and failures throw with the library's
// words.
//   WSJ_WASM_BUILD  the Emscripten build tree (default build/wasm)
//   WSJ_CLI         the native wavelet-smooth (default build/host/tools/wavelet-smooth)
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { before, describe, test } from 'node:test';

import { cliOutput, loadModule, rasterMap, realFiles, root } from '../fixtures.mjs';

let m;
let ws;
before(async () => {
  m = await loadModule();
  ws = await m.load();
});

const sameBits = (actual, expected, what) => {
  assert.equal(actual.length, expected.length, `${what}: length`);
  const a = new BigUint64Array(Float64Array.from(actual).buffer);
  const b = new BigUint64Array(Float64Array.from(expected).buffer);
  const first = a.findIndex((bits, i) => bits !== b[i]);
  assert.equal(first, -1, `${what}: sample ${first} is ${actual[first]}, not ${expected[first]}`);
};

// A spectrum of n samples: bands on a sloping background with a fixed
// pattern of noise.
function spectrum(n, phase = 0) {
  return Float64Array.from({ length: n }, (_, i) => {
    const u = (i - 0.45 * n) / 6;
    const v = (i - 0.7 * n) / 3;
    return 100 + 0.02 * i + 400 / (1 + u * u) + 150 / (1 + v * v) + ((i * 7 + phase) % 11) - 5;
  });
}

describe('the same bytes as wavelet-smooth', () => {
  const cases = [
    ...realFiles.map((file) => ({ file, options: {} })),
    { file: realFiles[0], options: { despike: 'alone', report: true } },
    { file: realFiles[0], options: { baselineFree: true, digits: 9 } },
    { file: realFiles.find((f) => f.includes('map_3_points')), options: { despike: 'auto', report: true } },
    { file: realFiles.find((f) => f.includes('map_3_points')), options: { despike: 'sequence', narrowestBand: 3 } },
    { file: realFiles.find((f) => f.includes('diamond_R050206_532')), options: { despike: 'alone' } },
    { file: realFiles[0], options: { exact: true, report: true } },
    { file: realFiles.find((f) => f.includes('map_3_points')), options: { exact: true, despike: 'sequence' } },
    { file: realFiles.find((f) => f.includes('openraman')), options: { exact: true } },
    { file: realFiles.find((f) => f.includes('bwtek')), options: { axisColumn: 'Wavenumber', columns: '5' } },
    { file: realFiles.find((f) => f.includes('neegala')), options: { axisColumn: 4, columns: 'Raw_Data,Processed_Data' } },
    { file: realFiles.find((f) => f.includes('multiwell_map_wide')), options: { layout: 'wide', despike: 'auto' } },
    { file: realFiles.find((f) => f.includes('RAMAN.SPC')), options: { despike: 'alone', report: true } },
    { file: realFiles.find((f) => f.includes('map_3_points')), options: { layout: 'long', digits: 9 } },
  ];
  for (const { file, options } of cases) {
    test(`${basename(file)} ${JSON.stringify(options)}`, () => {
      const result = ws.process(readFileSync(file), file, options);
      const expected = cliOutput(m.commandWords(file, options));
      assert.ok(Buffer.from(result.csv).equals(expected.csv), 'the output table differs from the CLI\'s');
      if (options.report) assert.ok(Buffer.from(result.reportCsv).equals(expected.report), 'the report differs');
    });
  }

  test('a raster map despiked as a map, its width read off the positions', async (t) => {
    const { mkdtempSync, writeFileSync } = await import('node:fs');
    const { join } = await import('node:path');
    const { tmpdir } = await import('node:os');
    const path = join(mkdtempSync(join(tmpdir(), 'wsj-map-')), 'map.txt');
    writeFileSync(path, rasterMap(6, 4, 300, { spikeEvery: 5 }));
    const result = ws.process(readFileSync(path), path, { despike: 'auto', report: true });
    assert.equal(result.despike, 'map');
    assert.equal(result.mapWidth, 6);
    assert.equal(result.table.mapWidth, 6);
    assert.ok(result.reports.some((r) => r.spikesRemoved > 0), 'the spikes put in were found');
    const expected = cliOutput(m.commandWords(path, { despike: 'auto', report: true }));
    assert.ok(Buffer.from(result.csv).equals(expected.csv));
    assert.ok(Buffer.from(result.reportCsv).equals(expected.report));
    t.diagnostic(`${result.reports.reduce((n, r) => n + r.spikesRemoved, 0)} spikes removed`);
  });
});

describe('array calls', () => {
  test('1501 equally spaced samples: no axis, an equally spaced axis and the batch give the same bits', () => {
    const x = spectrum(1501);
    for (const exact of [false, true]) {
      const plain = ws.denoise(x, { exact });
      sameBits(ws.denoise(x, { exact, axis: Float64Array.from({ length: 1501 }, (_, i) => 200 + i) }), plain,
        `axis, exact ${exact}`);
      sameBits(ws.denoiseBatch(x, { samples: 1501, exact }), plain, `batch, exact ${exact}`);
      sameBits(ws.denoiseWithReport(x, { exact }).denoised, plain, `with report, exact ${exact}`);
    }
  });

  test('a descending axis gives the mirror image of the ascending result', () => {
    const n = 900;
    const x = spectrum(n);
    const axis = Float64Array.from({ length: n }, (_, i) => 100 + 1.7 * i + 0.001 * i * i);
    const ascending = ws.denoise(x, { axis });
    const descending = ws.denoise(x.slice().reverse(), { axis: axis.slice().reverse() });
    sameBits(descending.reverse(), ascending, 'reversed');
  });

  test('every spectrum of a batch is what a lone call gives, with memory grown past its start', () => {
    const cases = [
      { n: 1501, count: 2100 },  // 2100 x 1501 doubles: 25 MB, past the first 16 MB
      { n: 700, count: 40 },
      { n: 2600, count: 40 },
      { n: 700, count: 40, exact: true },
      { n: 1300, count: 40, exact: true },
      { n: 1501, count: 40, exact: true },
    ];
    for (const { n, count, exact } of cases) {
      const values = new Float64Array(count * n);
      for (let k = 0; k < count; ++k) values.set(spectrum(n, k), k * n);
      const batch = ws.denoiseBatch(values, { samples: n, exact });
      for (const k of [0, count - 1]) {
        const alone = ws.denoise(values.subarray(k * n, (k + 1) * n), { exact });
        sameBits(batch.subarray(k * n, (k + 1) * n), alone, `${n}/${k} exact ${exact ?? false}`);
      }
    }
  });

  test('mirrored margins are the default, exact edges another rule, despiking under either', () => {
    const x = spectrum(1200);
    const mirrored = ws.denoise(x, { exact: false });
    sameBits(mirrored, ws.denoise(x), 'mirrored is the default');
    const exact = ws.denoise(x, { exact: true });
    assert.ok(mirrored.some((v, i) => v !== exact[i]), 'the rules differ');
    for (const rule of [false, true]) {
      const despiked = ws.denoise(x, { exact: rule, despike: 'alone' });
      sameBits(despiked, ws.denoiseWithReport(x, { exact: rule, despike: 'alone' }).denoised,
        `despiking, exact ${rule}`);
    }
  });

  test('a batch despiked as a map or a sequence is the file despiked so by wavelet-smooth', () => {
    const width = 5;
    const rows = 4;
    const table = ws.read(rasterMap(width, rows, 300, { spikeEvery: 3 }), 'map.txt');
    // The map's shifts descend, as WiRE writes them: the batch takes them as they are.
    const values = new Float64Array(table.count * table.samples);
    table.spectra.forEach((s, k) => values.set(s, k * table.samples));
    for (const [despike, mapWidth] of [['map', width], ['sequence', undefined]]) {
      const file = ws.process(rasterMap(width, rows, 300, { spikeEvery: 3 }), 'map.txt', { despike, mapWidth, report: true });
      const batch = ws.denoiseBatchWithReport(values, { samples: table.samples, axis: table.axis, despike, mapWidth });
      file.denoised.forEach((d, k) => {
        sameBits(batch.denoised.subarray(k * table.samples, (k + 1) * table.samples), d, `${despike} ${k}`);
      });
      assert.deepEqual(batch.reports, file.reports, `${despike}: the reports`);
      assert.ok(batch.spikes.some((b) => b === 1), `${despike}: the spikes put in were found`);
    }
  });

  test('a file\'s spectra denoised as the array calls denoise them', () => {
    const x = spectrum(1501);
    const text = `shift,a,b\n${Array.from(x, (v, i) => `${200 + i},${v},${x[1500 - i]}`).join('\n')}\n`;
    const result = ws.process(text, 'two.csv');
    assert.deepEqual(result.table.names, ['a', 'b']);
    sameBits(result.table.spectra[0], x, 'read back');
    // Files and arrays alike get mirrored margins unless exact.
    sameBits(result.denoised[0], ws.denoise(x), 'first column');
    sameBits(result.denoised[1], ws.denoise(x.slice().reverse()), 'second column');
    const exact = ws.process(text, 'two.csv', { exact: true });
    sameBits(exact.denoised[0], ws.denoise(x, { exact: true }), 'first column, exact');
  });

  test('the reports as numbers and as the report table agree', () => {
    const result = ws.process(readFileSync(realFiles[0]), 'example.csv', { report: true, despike: 'alone' });
    const [header, ...rows] = new TextDecoder().decode(result.reportCsv).trim().split('\n');
    assert.match(header, /^index,spectrum,noise_sigma,/);
    rows.forEach((row, k) => {
      const fields = row.split(',');
      const r = result.reports[k];
      assert.deepEqual(fields.slice(2).map(Number), [r.noiseSigma, r.noiseCorrelation, r.peakHeight,
        r.peakSnrBefore, r.removedSigma, r.removedToNoise, r.distortion, r.distortionWarning ? 1 : 0,
        r.narrowestBand, r.spikesRemoved, r.negativeSamples, r.peakWeightSafeguard, r.hasNaN ? 1 : 0]);
    });
    const alone = ws.denoiseWithReport(result.table.spectra[0],
      { axis: result.table.axis, despike: 'alone' });
    assert.deepEqual(alone.report, result.reports[0]);
  });

  test('read: axis, names and layout of a map in long format', () => {
    const table = ws.read(readFileSync(realFiles.find((f) => f.includes('map_3_points'))), 'map.txt');
    assert.equal(table.layout, 'long');
    assert.equal(table.count, 3);
    assert.equal(table.positions.length, 3);
    assert.equal(table.axis.length, table.samples);
    assert.equal(table.axis[0], 1808.186523);
    assert.equal(table.spectra[0][0], 19434.511719);
  });

  test('progress is told, and a true answer cancels the batch', () => {
    const n = 1501;
    const values = new Float64Array(20 * n);
    for (let k = 0; k < 20; ++k) values.set(spectrum(n, k), k * n);
    const told = [];
    ws.denoiseBatch(values, { samples: n, onProgress: (done, total) => { told.push([done, total]); } });
    assert.deepEqual(told.at(-1), [20n, 20n].map(Number));
    assert.throws(() => ws.denoiseBatch(values, { samples: n, onProgress: () => true }),
      (e) => e instanceof m.WaveletSmoothError && e.status === -4);
  });
});

describe('failures', () => {
  const cases = [
    { name: 'too short', call: () => ws.denoise(new Float64Array(10)), status: -5 },
    { name: 'axis not monotonic',
      call: () => ws.denoise(spectrum(100), { axis: Float64Array.from({ length: 100 }, (_, i) => (i === 50 ? 0 : i)) }),
      status: -9 },
    { name: 'axis not finite',
      call: () => ws.denoise(spectrum(100), { axis: Float64Array.from({ length: 100 }, (_, i) => (i === 3 ? NaN : i)) }),
      status: -7 },
    { name: 'a map of no width', call: () => ws.denoiseBatch(spectrum(200), { samples: 200, despike: 'map' }),
      status: -11 },
  ];
  for (const { name, call, status } of cases) {
    test(`${name}: WaveletSmoothError with the library's status and text`, () => {
      assert.throws(call, (e) => {
        assert.ok(e instanceof m.WaveletSmoothError);
        assert.equal(e.status, status);
        assert.equal(e.statusText, ws.statusText(status));
        assert.equal(e.message, ws.statusText(status));
        return true;
      });
    });
  }

  test('a file that is no spectrum: the reader\'s message, naming the file', () => {
    assert.throws(() => ws.process(new Uint8Array([0, 159, 146, 150, 1, 2, 3]), 'noise.bin'),
      (e) => e instanceof m.WaveletSmoothError && e.status === null && e.message.startsWith('noise.bin'));
    assert.throws(() => ws.read('just words\nand more words\n', 'words.txt'), /words\.txt/);
  });

  test('an SPC file of subfiles on X axes of their own, too few samples each: the CLI\'s message', () => {
    const path = join(root, 'tests/data/formats/spc/m_xyxy.spc');
    assert.throws(() => ws.process(readFileSync(path), 'm_xyxy.spc'), (e) => e instanceof m.WaveletSmoothError
      && /^m_xyxy\.spc: spectrum 1 'Abundance 1' has 8 samples with a value on the axis \(of 261 rows\), at least 64/
        .test(e.message));
    assert.throws(() => cliOutput(m.commandWords(path)), 'the CLI refuses it too');
  });

  test('a file too short for the pipeline: the CLI\'s message', () => {
    const text = `${Array.from({ length: 20 }, (_, i) => i % 3).join('\n')}\n`;
    assert.throws(() => ws.process(text, 'short.txt'), /short\.txt: found 20 samples, at least 64/);
  });

  test('wrong options are TypeErrors before any work', () => {
    assert.throws(() => ws.denoise(spectrum(100), { axes: [] }), TypeError);
    assert.throws(() => ws.denoise(spectrum(100), { despike: 'map' }), TypeError);
    assert.throws(() => ws.denoise(spectrum(100), { exact: 'yes' }), TypeError);
    assert.throws(() => ws.denoiseBatch(spectrum(100), { samples: 100, threads: -1 }), TypeError);
    assert.throws(() => ws.denoise(spectrum(100), { axis: new Float64Array(99) }), TypeError);
    assert.throws(() => ws.denoiseBatch(spectrum(100), { samples: 30 }), TypeError);
    assert.throws(() => ws.process('1\n', 'x', { digits: 18 }), TypeError);
  });

  test('the single-thread build: one thread whatever is asked, a bad thread count refused', async () => {
    assert.equal(ws.threadCount, 1);
    assert.equal((await m.load({ threads: 4 })).threadCount, 1);
    await assert.rejects(m.load({ threads: 0 }), TypeError);
  });

  test('the shared instance behind the top-level calls', async () => {
    const x = spectrum(1501);
    sameBits(await m.denoise(x), ws.denoise(x), 'denoise');
    await assert.rejects(m.read('', 'empty.txt'), m.WaveletSmoothError);
  });
});
