// Inputs the tests and benchmarks of web/ share: where things are, and a
// raster map in long format made from a measured spectrum.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
// The WebAssembly build (tools/web.sh --build) and the native command.
export const wasmBuild = process.env.WSJ_WASM_BUILD ?? join(root, 'build/wasm');
export const cli = process.env.WSJ_CLI ?? join(root, 'build/host/tools/wavelet-smooth');

// The JS module of the Node build.
export async function loadModule() {
  return import(join(wasmBuild, 'web/node/wavelet-smooth.js'));
}

// Real files the page and the module must read as the CLI does.
export const realFiles = [
  'data/example/raman_example.csv',
  'tests/data/mineral_diamond_R050206_532.txt',
  'tests/data/formats/horiba_labspec_acetonitrile.txt',
  'tests/data/formats/labspec_latin1_paracetamol_A2.txt',
  'tests/data/formats/openraman_acetonitrile_pixels.csv',
  'tests/data/formats/renishaw_wire_acetonitrile.txt',
  'tests/data/formats/renishaw_wire_map_3_points.txt',
  'tests/data/formats/rruff_diamond_R050206_processed.txt',
  'tests/data/formats/wasatch_acetonitrile.csv',
  'tests/data/formats/wasatch_enlighten785_acetonitrile.csv',
  'tests/data/formats/bwtek_bwram_ps_532.txt',
  'tests/data/formats/neegala_specapp_ps_532.csv',
  'tests/data/formats/witec_ascii_si_wafer_nm.txt',
  'tests/data/formats/labspec_multiwell_map_wide.txt',
  'tests/data/formats/spc/RAMAN.SPC',
  'tests/data/formats/spc/m_evenz.spc',
  'tests/data/formats/spc/s_evenx.spc',
  'tests/data/formats/spc/s_xy.spc',
].map((path) => join(root, path));

// A measured spectrum (1501 samples, 200-1700 cm-1).
function measured() {
  return readFileSync(join(root, 'tests/data/pharma_paracetamol_D10_532.txt'), 'latin1')
    .split('\n').filter((line) => line.trim() !== '').map(Number);
}

// A map of width x rows points in long format (WiRE's "#X #Y #Wave
// #Intensity", tab-separated, descending shifts as WiRE writes them):
// `samples` shifts of the measured spectrum, its bands stronger towards the
// map's middle, deterministic noise, and a cosmic-ray spike at every
// spikeEvery-th point (0: none).
export function rasterMap(width, rows, samples, { spikeEvery = 0 } = {}) {
  const spectrum = measured();
  const step = (spectrum.length - 1) / (samples - 1);
  let seed = 12345;
  const noise = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648 - 0.5;
  };
  const lines = ['#X\t#Y\t#Wave\t#Intensity'];
  for (let row = 0; row < rows; ++row) {
    for (let column = 0; column < width; ++column) {
      const k = row * width + column;
      const dx = (column - width / 2) / width;
      const dy = (row - rows / 2) / rows;
      const gain = 0.5 + Math.exp(-8 * (dx * dx + dy * dy));
      const spikeAt = spikeEvery > 0 && k % spikeEvery === 0 ? Math.floor(samples / 3) + (k % 7) : -1;
      for (let j = samples - 1; j >= 0; --j) {
        const i = Math.round(j * step);
        let value = 300 + gain * spectrum[i] + 40 * noise();
        if (j === spikeAt) value += 5000;
        lines.push(`${(10 * column).toFixed(1)}\t${(-5 * row).toFixed(1)}\t${(200 + i).toFixed(3)}\t${value.toFixed(3)}`);
      }
    }
  }
  return `${lines.join('\n')}\n`;
}

// What wavelet-smooth writes for `file` given the arguments `words`
// (commandWords's, for the file's own path), OUTPUT and REPORT put in.
export function cliOutput(words) {
  const folder = mkdtempSync(join(tmpdir(), 'wsj-cli-'));
  const output = join(folder, 'out');
  const report = join(folder, 'report.csv');
  const args = words.slice(1).map((w) => (w === 'OUTPUT' ? output : w === 'REPORT' ? report : w));
  execFileSync(cli, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  const hasReport = words.includes('REPORT');
  return { csv: readFileSync(output), report: hasReport ? readFileSync(report) : null };
}
