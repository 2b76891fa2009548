// The page: files in, the worker denoises them (worker.js), results out as
// a plot, a report table, a map view and downloads byte for byte as
// wavelet-smooth writes them.
import { commandLine } from './lib/wavelet-smooth.js';
import { SpectrumPlot } from './plot.js';
import { MapView } from './map.js';

// Rows of the report shown on the page; the download has every row.
const REPORT_ROWS_SHOWN = 500;

const $ = (id) => document.getElementById(id);

const files = [];        // { id, name, bytes, status, options, result, error }
let nextId = 1;
let selected = null;     // the file shown
let worker = null;
let workerReady = false;
let working = null;      // the file in the worker
const plot = new SpectrumPlot($('plot'));
const mapView = new MapView($('map-before'), $('map-after'), $('band'), $('band-value'), $('map-pixel'),
  (k) => showSpectrum(k));

// The worker's script and the compiled WebAssembly module, fetched once at
// load: workers started later (after a cancel) request nothing.  A page
// that is cross-origin isolated (served with the headers that allow
// SharedArrayBuffer, as web/serve.py does) takes the threaded module: its
// worker spreads a file's spectra over a pool of threads, with the same
// bits.  Elsewhere the worker denoises on its own thread, and so it does
// where the threaded module cannot be had (a browser that cannot reserve its
// shared memory, as on some phones).
let workerCode = null;
let wasmModule = null;
let threads = null;       // { count, factory, pthreadWorker } (blob: URLs), or null
const ISOLATED = globalThis.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';

async function fetched(path, as) {
  const response = await fetch(new URL(path, import.meta.url));
  if (!response.ok) throw new Error(`${path}: ${response.status} ${response.statusText}`);
  return as === 'text' ? response.text() : response;
}

function blobUrl(text) {
  return URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
}

async function loadWorkerParts(threaded) {
  const lib = threaded ? 'lib-threads' : 'lib';
  const [code, module, factory, pthreadWorker] = await Promise.all([
    fetched(threaded ? './worker-bundle-threads.js' : './worker-bundle.js', 'text'),
    WebAssembly.compileStreaming(fetched(`./${lib}/wavelet_smooth_wasm.wasm`)),
    threaded ? fetched(`./${lib}/wavelet_smooth_wasm.js`, 'text') : null,
    threaded ? fetched(`./${lib}/wavelet_smooth_wasm.worker.js`, 'text') : null,
  ]);
  workerCode = blobUrl(code);
  wasmModule = module;
  // The pool's workers load the module's factory and their own script from
  // these (the worker's script is a blob: URL, with no folder to find them in).
  threads = null;
  if (threaded) {
    const count = Math.max(1, Math.min(16, navigator.hardwareConcurrency || 1));
    threads = { count, factory: blobUrl(factory), pthreadWorker: blobUrl(pthreadWorker) };
  }
}

// The single-thread module, once the threaded one failed (to be fetched,
// compiled or loaded).
function startOnOneThread(why) {
  console.warn(`Threads unavailable (${why}): denoising on one thread.`);
  worker?.terminate();
  loadWorkerParts(false).then(startWorker, (error) => {
    $('engine').textContent = `The denoiser could not be loaded: ${error.message}`;
  });
}

function startWorker() {
  workerReady = false;
  worker = new Worker(workerCode, { type: 'module' });
  worker.postMessage({ type: 'init', module: wasmModule, threads });
  worker.onmessage = (event) => onWorkerMessage(event.data);
  worker.onerror = (event) => {
    event.preventDefault();
    say(`The denoiser stopped: ${event.message || 'unknown error'}. Reload the page.`);
  };
}

function onWorkerMessage(message) {
  switch (message.type) {
    case 'ready':
      workerReady = true;
      $('engine').textContent = `Ready: libwavelet_smooth_jni ${message.version} in WebAssembly, ` +
        (message.threads > 1 ? `${message.threads} threads.` : 'one thread.');
      document.body.dataset.threads = String(message.threads);
      document.body.dataset.ready = 'true';
      next();
      return;
    case 'failed-to-load':
      if (threads) {
        startOnOneThread(message.message);
        return;
      }
      $('engine').textContent = `The denoiser could not be loaded: ${message.message}`;
      return;
    case 'progress':
      if (working?.id === message.id) showProgress(message.done, message.total);
      return;
    case 'done':
      finish(message.id, 'done', message.result, null);
      return;
    case 'error':
      finish(message.id, 'error', null, message.message);
      return;
  }
}

function finish(id, status, result, error) {
  const file = files.find((f) => f.id === id);
  if (!file || working !== file) return;
  working = null;
  file.status = status;
  file.result = result;
  file.error = error;
  $('progress-area').hidden = true;
  if (error) say(error);
  renderFileList();
  if (result && (selected === null || selected === file || selected.status !== 'done')) select(file);
  next();
}

// The next queued file to the worker.
function next() {
  if (!workerReady || working) return;
  const file = files.find((f) => f.status === 'queued');
  if (!file) {
    document.body.dataset.busy = 'false';
    return;
  }
  working = file;
  file.status = 'working';
  document.body.dataset.busy = 'true';
  renderFileList();
  $('progress-file').textContent = file.name;
  showProgress(0, 1);
  $('progress-area').hidden = false;
  // A copy goes to the worker; the page keeps the bytes for another run.
  const bytes = file.bytes.slice(0);
  worker.postMessage({ type: 'process', id: file.id, name: file.name, bytes, options: file.options }, [bytes]);
}

function showProgress(done, total) {
  $('progress').max = total;
  $('progress').value = done;
  $('progress-text').textContent = `${done} of ${total} spectra`;
}

// Cancelling ends the worker, with whatever it was doing, and starts a new
// one; the files still queued are cancelled too.
function cancel() {
  if (!working) return;
  const name = working.name;
  worker.terminate();
  for (const file of files) {
    if (file.status === 'working' || file.status === 'queued') file.status = 'cancelled';
  }
  working = null;
  $('progress-area').hidden = true;
  document.body.dataset.busy = 'false';
  say(`Cancelled: ${name} was not denoised.`);
  renderFileList();
  startWorker();
}

function say(text) {
  $('message').textContent = text;
}

function currentOptions() {
  const options = { despike: $('despike').value };
  const width = $('map-width').valueAsNumber;
  if (options.despike === 'map' && Number.isInteger(width) && width >= 1) options.mapWidth = width;
  const band = $('narrowest-band').valueAsNumber;
  if (options.despike !== 'off' && Number.isFinite(band)) options.narrowestBand = band;
  const digits = $('precision').valueAsNumber;
  if (Number.isInteger(digits)) options.digits = digits;
  if ($('layout').value !== 'auto') options.layout = $('layout').value;
  const axisColumn = $('axis-column').value.trim();
  if (axisColumn) options.axisColumn = axisColumn;
  const columns = $('columns').value.trim();
  if (columns) options.columns = columns;
  if ($('exact').checked) options.exact = true;
  if ($('baseline-free').checked) options.baselineFree = true;
  return options;
}

async function addFiles(list) {
  say('');
  const options = currentOptions();
  for (const blob of list) {
    const bytes = await blob.arrayBuffer();
    files.push({ id: nextId++, name: blob.name, bytes, status: 'queued', options, result: null, error: null });
  }
  renderFileList();
  next();
}

function rerun() {
  if (working) return;
  say('');
  const options = currentOptions();
  for (const file of files) {
    file.status = 'queued';
    file.options = options;
  }
  renderFileList();
  next();
}

const STATUS_TEXT = { queued: 'waiting', working: 'denoising…', done: 'done', error: 'failed', cancelled: 'cancelled' };

function renderFileList() {
  const list = $('file-list');
  list.replaceChildren();
  for (const file of files) {
    const item = document.createElement('li');
    item.dataset.status = file.status;
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = `${file.name}: ${STATUS_TEXT[file.status]}`;
    button.disabled = file.status !== 'done';
    button.setAttribute('aria-pressed', String(file === selected));
    button.addEventListener('click', () => select(file));
    item.append(button);
    if (file.error) {
      const why = document.createElement('p');
      why.className = 'error';
      why.textContent = file.error;
      item.append(why);
    }
    list.append(item);
  }
}

function select(file) {
  selected = file;
  renderFileList();
  const { result } = file;
  const { table } = result;
  $('result').hidden = false;
  const kind = { 'single-column': 'one column', columns: 'table', long: 'map in long format',
    wide: 'table in wide layout', jcamp: 'JCAMP-DX', spc: 'Galactic SPC' };
  $('result-summary').textContent = `${file.name}: ${table.count} spectr${table.count === 1 ? 'um' : 'a'} of ` +
    `${table.samples} samples (${kind[table.layout] ?? table.layout})` +
    (result.despike !== 'off' ? `, despiked ${result.despike === 'map' ? `as a map of ${result.mapWidth} per row`
      : result.despike === 'sequence' ? 'as a sequence' : 'spectrum by spectrum'}` : '') + '.';
  const notes = $('notes');
  notes.replaceChildren();
  for (const text of [...table.warnings.map((w) => `warning: ${w}`), ...result.notes.map((n) => `note: ${n}`)]) {
    const item = document.createElement('li');
    item.textContent = text;
    notes.append(item);
  }
  $('command').textContent = commandLine(file.name, file.options);
  const choice = $('spectrum-choice');
  choice.replaceChildren();
  table.names.forEach((name, k) => {
    const option = document.createElement('option');
    option.value = String(k);
    option.textContent = `${k + 1}: ${name}`;
    choice.append(option);
  });
  renderReport(result);
  const width = result.mapWidth ?? table.mapWidth;
  $('map-view').hidden = !width;
  if (width) mapView.show(result, width);
  showSpectrum(0);
}

function showSpectrum(k) {
  if (!selected?.result) return;
  const { result } = selected;
  $('spectrum-choice').value = String(k);
  plot.show(result.table, result.table.spectra[k], result.denoised[k], result.table.names[k]);
  mapView.select(k);
  for (const row of $('report').tBodies[0].rows) row.classList.toggle('selected', Number(row.dataset.k) === k);
}

function formatNumber(value) {
  if (value === null || value === undefined) return '';
  if (!Number.isFinite(value)) return String(value);
  return Math.abs(value) >= 1e5 || (value !== 0 && Math.abs(value) < 1e-3) ? value.toExponential(3)
    : value.toPrecision(4);
}

function renderReport(result) {
  const body = $('report').tBodies[0];
  body.replaceChildren();
  const reports = result.reports ?? [];
  reports.slice(0, REPORT_ROWS_SHOWN).forEach((r, k) => {
    const row = body.insertRow();
    row.dataset.k = String(k);
    const cells = [k + 1, result.table.names[k], formatNumber(r.noiseSigma), formatNumber(r.noiseCorrelation),
      formatNumber(r.peakHeight), formatNumber(r.peakSnrBefore), formatNumber(r.removedToNoise),
      formatNumber(r.distortion), r.distortionWarning ? 'yes' : 'no', r.spikesRemoved, r.negativeSamples,
      r.peakWeightSafeguard ? 'yes' : 'no', r.hasNaN ? 'yes' : 'no'];
    for (const text of cells) row.insertCell().textContent = String(text);
    row.addEventListener('click', () => showSpectrum(k));
  });
  if (reports.length > REPORT_ROWS_SHOWN) {
    const row = body.insertRow();
    const cell = row.insertCell();
    cell.colSpan = 10;
    cell.textContent = `… and ${reports.length - REPORT_ROWS_SHOWN} more spectra: download the report for all of them.`;
  }
}

// wavelet-smooth's name for the output of several inputs: NAME.denoised.EXT.
// A JCAMP-DX or SPC file's result is a CSV table (what wavelet-smooth
// writes for it), so it is named NAME.denoised.csv, not after a format it
// is not in.
function outputName(name, what, layout) {
  const dot = name.lastIndexOf('.');
  const stem = dot > 0 ? name.slice(0, dot) : name;
  if (layout === 'jcamp' || layout === 'spc') return `${stem}.${what}.csv`;
  return dot > 0 ? `${stem}.${what}${name.slice(dot)}` : `${name}.${what}`;
}

// The report is a CSV table whatever the input: NAME.report.csv.
function reportName(name) {
  const dot = name.lastIndexOf('.');
  return `${dot > 0 ? name.slice(0, dot) : name}.report.csv`;
}

function download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  // The browser reads the blob when the download starts, which on a busy
  // machine can take more than a moment: the URL is kept for a minute.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

function wire() {
  const zone = $('drop-zone');
  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('over');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('over');
    addFiles([...event.dataTransfer.files]);
  });
  $('choose').addEventListener('click', () => $('file-input').click());
  $('file-input').addEventListener('change', (event) => {
    addFiles([...event.target.files]);
    event.target.value = '';
  });
  $('cancel').addEventListener('click', cancel);
  $('rerun').addEventListener('click', rerun);
  $('spectrum-choice').addEventListener('change', (event) => showSpectrum(Number(event.target.value)));
  $('reset-zoom').addEventListener('click', () => plot.resetZoom());
  $('download-csv').addEventListener('click', () => {
    if (selected?.result) download(selected.result.csv, outputName(selected.name, 'denoised', selected.result.table.layout), 'text/csv');
  });
  $('download-report').addEventListener('click', () => {
    if (selected?.result) download(selected.result.reportCsv, reportName(selected.name), 'text/csv');
  });
  window.addEventListener('resize', () => plot.resize());
}

wire();
loadWorkerParts(ISOLATED).then(startWorker, (error) => {
  if (ISOLATED) {
    startOnOneThread(error.message);
    return;
  }
  $('engine').textContent = `The denoiser could not be loaded: ${error.message}`;
});
