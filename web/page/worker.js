// The page's worker: reads and denoises files with the WebAssembly module,
// off the page's thread, so that the page never waits for it.
//
// Messages in:   { type: 'init', module (a compiled WebAssembly.Module),
//                  threads (null, or for the threaded module { count,
//                  factory, pthreadWorker }: the threads to use and the
//                  blob: URLs of the module's factory and of its pool
//                  workers' script) } first;
//                { type: 'process', id, name, bytes (ArrayBuffer), options }
// Messages out:  { type: 'ready', version, threads } once the module is loaded;
//                { type: 'failed-to-load', message };
//                { type: 'progress', id, done, total } (at most every 100 ms);
//                { type: 'done', id, result } (arrays transferred);
//                { type: 'error', id, message }.
// The page runs this as one script (worker-bundle.js or, threaded,
// worker-bundle-threads.js, made by web/bundle_worker.cmake) and compiles
// the WebAssembly module once: a worker started anew fetches nothing.
// Cancelling is the page's: it ends this worker (and with it the pool's
// workers) and starts another.
import { load } from './lib/wavelet-smooth.js';

const PROGRESS_INTERVAL_MS = 100;

let engine = null;
let engineLoaded = null;

// Emscripten instantiates the page's compiled module instead of fetching.
function start(module, threads) {
  const instantiateWasm = (imports, receive) => {
    WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
    return {};
  };
  // No file is located (a blob: script has no base for relative URLs) but
  // the pool workers' script, which the page made a blob: URL of.
  const locateFile = (path) => (threads && path.endsWith('.worker.js') ? threads.pthreadWorker : path);
  const options = { instantiateWasm, locateFile };
  if (threads) Object.assign(options, { threads: threads.count, mainScriptUrlOrBlob: threads.factory });
  engineLoaded = load(options)
    .then((instance) => {
      engine = instance;
      self.postMessage({ type: 'ready', version: instance.version, threads: instance.threadCount });
    })
    .catch((error) => self.postMessage({ type: 'failed-to-load', message: String(error?.message ?? error) }));
}

function processFile({ id, name, bytes, options }) {
  let lastTold = 0;
  const onProgress = (done, total) => {
    const now = performance.now();
    if (now - lastTold < PROGRESS_INTERVAL_MS && done < total) return;
    lastTold = now;
    self.postMessage({ type: 'progress', id, done, total });
  };
  const result = engine.process(bytes, name, { ...options, report: true, onProgress });
  const transfers = [result.csv.buffer, result.reportCsv.buffer];
  for (const list of [result.table.spectra, result.denoised, result.baselineFree ?? []]) {
    for (const array of list) transfers.push(array.buffer);
  }
  if (result.table.axis) transfers.push(result.table.axis.buffer);
  self.postMessage({ type: 'done', id, result }, transfers);
}

self.onmessage = async (event) => {
  const message = event.data;
  if (message.type === 'init') {
    start(message.module, message.threads);
    return;
  }
  if (message.type !== 'process') return;
  await engineLoaded;
  if (!engine) return;
  try {
    processFile(message);
  } catch (error) {
    self.postMessage({ type: 'error', id: message.id, message: String(error?.message ?? error) });
  }
};
