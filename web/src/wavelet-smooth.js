// wavelet-smooth.js: the denoising library and its reader library in
// WebAssembly, for browsers (pages and workers) and Node.
//
//   import { load } from './wavelet-smooth.js';
//   const ws = await load();
//   const denoised = ws.denoise(spectrum, { axis });          // Float64Array
//   const file = ws.process(bytes, 'map.txt', { despike: 'auto', report: true });
//   file.csv;                                                 // what wavelet-smooth writes
//
// Every call but load() is synchronous: it runs on the calling thread until
// done (in a page, call it from a Web Worker).  The same file serves two
// builds: lib/ runs on the calling thread alone; lib-threads/ (threads on
// SharedArrayBuffer, for cross-origin isolated pages) spreads batches and
// files over its pool of workers, with the same bits.  The top-level denoise, read
// and process functions load one shared instance on first use and return
// promises.  Failures throw WaveletSmoothError, whose message is the
// library's status text or the reader's message.  Results are the same bits
// as the native library's.
import createWaveletSmoothModule from './wavelet_smooth_wasm.js';

// Samples of one spectrum of the fixed pipeline.
export const SAMPLES = 1501;
// Fewest samples of a spectrum of any length.
export const MIN_SAMPLES = 64;

const DESPIKE_MODES = { off: 0, alone: 1, sequence: 2, map: 3 };
// The requests of wavelet-smooth's --despike ('auto' is the bare flag).
const DESPIKE_REQUESTS = { off: 0, auto: 1, alone: 2, sequence: 3, map: 4 };
// raman_denoise_edges: the pipeline's own edges, or mirrored margins.
const EDGES_EXACT = 0;
const EDGES_MIRRORED = 1;
const SEPARATORS = { comma: 0, semicolon: 1, tab: 2, blank: 3 };
const DECIMAL_MARKS = { point: 0, comma: 1 };
// The layouts a file may be read as (raman_io_layouts; 'auto': as the reader
// finds it).
const LAYOUTS = { auto: 0, columns: 1, long: 2, wide: 3 };
const CANCELLED = -4;
// The options of read, and of process and commandWords.
const READ_OPTIONS = ['separator', 'decimal', 'layout', 'axisColumn', 'columns'];
const PROCESS_OPTIONS = [...READ_OPTIONS, 'despike', 'mapWidth', 'narrowestBand', 'exact', 'baselineFree',
  'digits', 'threads', 'report', 'onProgress'];

// A failure of the library or of the reader.  status: the library's status
// code (a negative RAMAN_DENOISE_ERROR_* value) when the failure has one,
// else null; statusText: the library's text for it.
export class WaveletSmoothError extends Error {
  constructor(message, { status = null, statusText = null } = {}) {
    super(message);
    this.name = 'WaveletSmoothError';
    this.status = status;
    this.statusText = statusText;
  }
}

function checkOptions(options, allowed, call) {
  if (options === undefined || options === null) return {};
  if (typeof options !== 'object') throw new TypeError(`${call}: options must be an object`);
  for (const key of Object.keys(options)) {
    if (!allowed.includes(key)) {
      throw new TypeError(`${call}: unknown option ${key} (known: ${allowed.join(', ')})`);
    }
  }
  return options;
}

function floatArray(values, what) {
  if (values instanceof Float64Array) return values;
  if (values && typeof values.length === 'number') return Float64Array.from(values);
  throw new TypeError(`${what} must be a Float64Array or an array of numbers`);
}

function bytesOf(data) {
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  if (typeof data === 'string') return new TextEncoder().encode(data);
  throw new TypeError('the file must be an ArrayBuffer, a typed array or a string');
}

function choice(table, value, name, fallback) {
  if (value === undefined || value === null) return fallback;
  if (!Object.hasOwn(table, value)) {
    throw new TypeError(`${name} must be one of ${Object.keys(table).join(', ')}, not ${value}`);
  }
  return table[value];
}

// The edge rule of options.exact: mirrored margins unless exact is true,
// as wavelet-smooth (without --exact) and wavelet_smooth.denoise
// (exact=False) give them.
function edgesOf(options) {
  const exact = options.exact ?? false;
  if (typeof exact !== 'boolean') throw new TypeError('exact must be true or false');
  return exact ? EDGES_EXACT : EDGES_MIRRORED;
}

// A column choice as the command line takes it: a name, or a number from 1.
function textOf(value, name) {
  if (value === undefined || value === null) return '';
  if (typeof value === 'number' && Number.isInteger(value) && value >= 1) return String(value);
  if (typeof value === 'string') return value;
  throw new TypeError(`${name} must be a string or a column number from 1`);
}

function bandOf(options) {
  const band = options.narrowestBand ?? 0;
  if (typeof band !== 'number') throw new TypeError('narrowestBand must be a number of samples');
  return band;
}

// An instance of the WebAssembly module and the calls on it.
export class WaveletSmooth {
  #m;
  #reportLayout;
  #optionsLayout;
  #threads;
  #u8 = new Uint8Array(0);
  #f64 = new Float64Array(0);

  // module: what createWaveletSmoothModule made; threads: the threads its
  // calls may use (1 unless it is the threaded build, with a pool of
  // threads - 1 workers).
  constructor(module, threads = 1) {
    this.#m = module;
    this.#threads = WaveletSmooth.#isThreaded(module) ? Math.max(1, threads) : 1;
    this.#reportLayout = Array.from(new Int32Array(this.#bytes().buffer, module._wsw_report_layout(), 14));
    const options = new Int32Array(this.#bytes().buffer, module._wsw_batch_options_layout(), 8);
    this.#optionsLayout = Array.from(options);
  }

  static #isThreaded(module) {
    return typeof SharedArrayBuffer === 'function' && module.wasmMemory?.buffer instanceof SharedArrayBuffer;
  }

  // How many threads a call may use: 1, or with the threaded build (loaded
  // where SharedArrayBuffer is, as in a cross-origin isolated page) the
  // threads asked of load().  A call's `threads` option is capped at it.
  // Results are the same bits for any number of threads.
  get threadCount() {
    return this.#threads;
  }

  // The library's version, such as "1.2.0".
  get version() {
    return this.#m.UTF8ToString(this.#m._raman_denoise_version());
  }

  // The library's text for a status code.
  statusText(status) {
    return this.#m.UTF8ToString(this.#m._raman_denoise_status_text(status));
  }

  // Denoises one spectrum of any length (from MIN_SAMPLES) on its axis.
  //   values   the samples (Float64Array or numbers), left unchanged;
  //   options  axis: the samples' positions, strictly ascending or
  //            descending (absent: equally spaced);
  //            exact: false (default: mirrored margins around the spectrum,
  //            so that its first samples are not smoothed together with its
  //            last; raman_denoise_any_length_edges) or true (the pipeline's
  //            own edges: the bits of raman_denoise_any_length, for 1501
  //            equally spaced samples exactly raman_denoise's);
  //            despike: 'off' (default) or 'alone';
  //            narrowestBand: FWHM in samples of the narrowest real band
  //            (despiking; 0 or absent: estimated from the spectrum).
  // Returns the denoised samples.
  denoise(values, options) {
    const o = checkOptions(options, ['axis', 'exact', 'despike', 'narrowestBand'], 'denoise');
    const edges = edgesOf(o);
    // Despiking goes with the report's call; plain denoising makes no report.
    if ((o.despike ?? 'off') !== 'off') return this.denoiseWithReport(values, o).denoised;
    const input = floatArray(values, 'values');
    const n = input.length;
    const axis = this.#axisOf(o, n);
    return this.#withMemory((alloc) => {
      const inPtr = alloc.doubles(input);
      const axisPtr = axis ? alloc.doubles(axis) : 0;
      this.#check(this.#m._raman_denoise_any_length_edges(inPtr, axisPtr, BigInt(n), edges, inPtr));
      return this.#copyDoubles(inPtr, n);
    });
  }

  // As denoise, with the quality figures (raman_denoise_quality: noiseSigma,
  // noiseCorrelation, peakHeight, peakSnrBefore, removedSigma,
  // removedToNoise, distortion, distortionWarning, narrowestBand,
  // spikesRemoved, negativeSamples, peakWeightSafeguard, hasNaN) and the
  // despiking mask: { denoised: Float64Array, report: {...}, spikes:
  // Uint8Array (1 where a sample was replaced) }.
  denoiseWithReport(values, options) {
    const o = checkOptions(options, ['axis', 'exact', 'despike', 'narrowestBand'], 'denoise');
    const input = floatArray(values, 'values');
    const n = input.length;
    const axis = this.#axisOf(o, n);
    const edges = edgesOf(o);
    const despike = choice({ off: 0, alone: 1 }, o.despike, 'despike', 0);
    return this.#withMemory((alloc) => {
      const inPtr = alloc.doubles(input);
      const axisPtr = axis ? alloc.doubles(axis) : 0;
      const outPtr = alloc.bytes(8 * n);
      const maskPtr = alloc.bytes(n);
      const reportPtr = alloc.bytes(this.#reportLayout[0]);
      const status = this.#m._raman_denoise_any_length_with_quality(
        inPtr, axisPtr, BigInt(n), edges, despike, bandOf(o), outPtr, maskPtr, reportPtr);
      this.#check(status);
      return {
        denoised: this.#copyDoubles(outPtr, n),
        report: this.#report(reportPtr),
        spikes: new Uint8Array(this.#bytes().subarray(maskPtr, maskPtr + n)),
      };
    });
  }

  // Denoises `count` spectra of `samples` values each, one after the other
  // in `values` (count = values.length / samples), on the threads the
  // module has (threadCount).
  //   options  samples (required), axis (shared by every spectrum; absent:
  //            equally spaced), exact (as for denoise), threads (0 or
  //            absent: threadCount), despike: 'off', 'alone', 'sequence'
  //            or 'map' with mapWidth (spectra per row), and narrowestBand;
  //            onProgress(done, total): told as spectra finish; returning
  //            true cancels the batch (WaveletSmoothError, status
  //            RAMAN_DENOISE_ERROR_CANCELLED).
  // Returns the denoised values, as values; spectrum k is what denoise
  // gives for it (despiked in the scene, for 'sequence' and 'map').
  denoiseBatch(values, options) {
    return this.denoiseBatchWithReport(values, { ...options, report: false }).denoised;
  }

  // As denoiseBatch, with { denoised, reports, spikes }: one report per
  // spectrum, as denoiseWithReport makes it
  // (raman_denoise_any_length_batch_with_quality), and the despiking mask
  // (count * samples bytes, 1 where a sample was replaced; null without
  // despiking).
  denoiseBatchWithReport(values, options) {
    const o = checkOptions(options,
      ['samples', 'axis', 'exact', 'threads', 'despike', 'mapWidth', 'narrowestBand', 'onProgress', 'report'],
      'denoiseBatch');
    const input = floatArray(values, 'values');
    const n = o.samples;
    if (!Number.isInteger(n) || n < 1) throw new TypeError('samples must be a whole number from 1');
    if (input.length % n !== 0) {
      throw new TypeError(`${input.length} values are not whole spectra of ${n} samples`);
    }
    const count = input.length / n;
    const axis = this.#axisOf(o, n);
    const despike = choice(DESPIKE_MODES, o.despike, 'despike', 0);
    const edges = edgesOf(o);
    const withReport = o.report !== false;
    return this.#withMemory((alloc) => {
      const [size, threadsAt, progressAt, , despikeAt, widthAt, bandAt, edgesAt] = this.#optionsLayout;
      const optionsPtr = alloc.bytes(size);
      this.#bytes().fill(0, optionsPtr, optionsPtr + size);
      const view = new DataView(this.#bytes().buffer);
      view.setInt32(optionsPtr + edgesAt, edges, true);
      view.setInt32(optionsPtr + threadsAt, this.#threadsOf(o), true);
      view.setInt32(optionsPtr + progressAt, o.onProgress ? this.#m._wsw_batch_progress() : 0, true);
      view.setInt32(optionsPtr + despikeAt, despike, true);
      view.setBigInt64(optionsPtr + widthAt, BigInt(o.mapWidth ?? 0), true);
      view.setFloat64(optionsPtr + bandAt, bandOf(o), true);
      const inPtr = alloc.doubles(input);
      const axisPtr = axis ? alloc.doubles(axis) : 0;
      const reportsPtr = withReport ? alloc.bytes(this.#reportLayout[0] * count) : 0;
      const masksPtr = withReport && despike !== 0 ? alloc.bytes(Math.max(input.length, 1)) : 0;
      this.#m.onBatchProgress = o.onProgress ? (done, total) => o.onProgress(done, total) === true : null;
      let status;
      try {
        status = this.#m._raman_denoise_any_length_batch_with_quality(
          inPtr, axisPtr, BigInt(n), BigInt(count), optionsPtr, inPtr, reportsPtr, masksPtr, 0);
      } finally {
        this.#m.onBatchProgress = null;
      }
      this.#check(status);
      const reports = reportsPtr
        ? Array.from({ length: count }, (_, k) => this.#report(reportsPtr + k * this.#reportLayout[0]))
        : null;
      const spikes = masksPtr ? new Uint8Array(this.#bytes().subarray(masksPtr, masksPtr + input.length)) : null;
      return { denoised: this.#copyDoubles(inPtr, input.length), reports, spikes };
    });
  }

  // Reads a spectrum file (a text table: columns, a map in long or wide
  // layout; JCAMP-DX; Galactic SPC) with the reader library, as
  // wavelet-smooth reads it.
  //   bytes    the file (ArrayBuffer, typed array, or a string);
  //   name     the file's name, for messages;
  //   options  separator: 'comma', 'semicolon', 'tab' or 'blank', and
  //            decimal: 'point' or 'comma' (absent: found from the file);
  //            layout: 'auto' (default), 'columns', 'long' or 'wide'
  //            (--layout); axisColumn: the axis column by header name or
  //            number from 1 (--axis-column); columns: the spectrum columns,
  //            e.g. '5,7-9' or a name (--columns).
  // Returns { layout ('single-column', 'columns', 'long', 'wide', 'jcamp', 'spc'),
  // samples, count, axis (Float64Array, or null: no axis in the file),
  // axisName, names, spectra (Float64Array each), positions (the fields of
  // each map point, as written), header, warnings, mapWidth (spectra per
  // row of a raster map, or null) }.
  read(bytes, name, options) {
    const o = checkOptions(options, READ_OPTIONS, 'read');
    const handle = this.#readTable(bytes, name, o);
    try {
      return this.#tableObject(handle);
    } finally {
      this.#m._wsw_table_free(handle);
    }
  }

  // Reads a file and denoises every spectrum in it exactly as
  //   wavelet-smooth [options] FILE
  // does (the command is commandLine(name, options)).
  //   options  separator, decimal, layout, axisColumn, columns (as for read);
  //            despike: 'off' (default), 'auto' (the bare --despike),
  //            'alone', 'sequence' or 'map' with mapWidth (absent: read off
  //            the map);  narrowestBand;
  //            exact: the pipeline's own edges (--exact; default false:
  //            mirrored margins, as the tool's default);
  //            baselineFree: also the baseline-free intermediate
  //            (--baseline-free, implies exact); digits: significant digits
  //            written (--precision; default: the shortest text that reads
  //            back); threads (-j; 0 or absent: threadCount);
  //            report: make the quality report (--report);
  //            onProgress(done, total): told as spectra finish.
  // Returns { table (as read returns it), denoised (Float64Array per
  // spectrum), baselineFree (or null), reports (or null), csv (Uint8Array:
  // the bytes wavelet-smooth writes), reportCsv (the bytes of --report, or
  // null), notes (what the tool prints as notes), exact, despike, mapWidth }.
  process(bytes, name, options) {
    const o = checkOptions(options,
      PROCESS_OPTIONS, 'process');
    const request = choice(DESPIKE_REQUESTS, o.despike, 'despike', 0);
    const exact = edgesOf(o) === EDGES_EXACT;
    const digits = o.digits ?? 0;
    if (!Number.isInteger(digits) || digits < 0 || digits > 17) {
      throw new TypeError('digits must be 1 to 17 (0: the shortest text that reads back)');
    }
    const handle = this.#readTable(bytes, name, o);
    try {
      const table = this.#tableObject(handle);
      this.#m.onProgress = o.onProgress ?? null;
      let result;
      try {
        result = this.#m._wsw_denoise_table(handle, request, o.mapWidth ?? 0, bandOf(o), exact ? 1 : 0,
          o.baselineFree ? 1 : 0, digits, this.#threadsOf(o), o.report ? 1 : 0);
      } finally {
        this.#m.onProgress = null;
      }
      if (!result) throw new WaveletSmoothError(this.#m.UTF8ToString(this.#m._wsw_error()));
      try {
        const facts = JSON.parse(this.#m.UTF8ToString(this.#m._wsw_result_json(result)));
        const spectra = (at) => Array.from({ length: table.count }, (_, k) => this.#copyDoubles(at(k), table.samples));
        const bytesAt = (ptr, size) => new Uint8Array(this.#bytes().subarray(ptr, ptr + size));
        return {
          table,
          denoised: spectra((k) => this.#m._wsw_result_spectrum(result, k)),
          baselineFree: o.baselineFree ? spectra((k) => this.#m._wsw_result_baseline_free(result, k)) : null,
          reports: o.report ? facts.reports : null,
          csv: bytesAt(this.#m._wsw_result_table(result), this.#m._wsw_result_table_size(result)),
          reportCsv: o.report
            ? bytesAt(this.#m._wsw_result_report(result), this.#m._wsw_result_report_size(result))
            : null,
          notes: facts.notes,
          exact: facts.exact,
          despike: Object.keys(DESPIKE_MODES).find((key) => DESPIKE_MODES[key] === facts.despike),
          mapWidth: facts.mapWidth || null,
        };
      } finally {
        this.#m._wsw_result_free(result);
      }
    } finally {
      this.#m._wsw_table_free(handle);
    }
  }

  #threadsOf(o) {
    const threads = o.threads ?? 0;
    if (!Number.isInteger(threads) || threads < 0) throw new TypeError('threads must be a whole number from 0');
    return threads === 0 ? this.#threads : Math.min(threads, this.#threads);
  }

  // The module's memory as bytes and as doubles.  Views are made anew once
  // the memory has grown (in the threaded build another thread may have
  // grown it, which the module's own views do not see until later).
  #bytes() {
    this.#refreshViews();
    return this.#u8;
  }

  #doubles() {
    this.#refreshViews();
    return this.#f64;
  }

  #refreshViews() {
    const buffer = this.#m.wasmMemory?.buffer ?? this.#m.HEAPU8.buffer;
    if (this.#u8.byteLength === buffer.byteLength && this.#u8.byteLength !== 0) return;
    this.#u8 = new Uint8Array(buffer);
    this.#f64 = new Float64Array(buffer);
  }

  #readTable(bytes, name, o) {
    if (typeof name !== 'string') throw new TypeError('name must be a string');
    const separator = choice(SEPARATORS, o.separator, 'separator', -1);
    const decimal = choice(DECIMAL_MARKS, o.decimal, 'decimal', -1);
    const layout = choice(LAYOUTS, o.layout, 'layout', 0);
    const axisColumn = textOf(o.axisColumn, 'axisColumn');
    const columns = textOf(o.columns, 'columns');
    const data = bytesOf(bytes);
    return this.#withMemory((alloc) => {
      const dataPtr = alloc.bytes(Math.max(data.length, 1));
      this.#bytes().set(data, dataPtr);
      const namePtr = alloc.string(name);
      const handle = this.#m._wsw_read(dataPtr, data.length, namePtr, separator, decimal, layout,
        alloc.string(axisColumn), alloc.string(columns));
      if (!handle) throw new WaveletSmoothError(this.#m.UTF8ToString(this.#m._wsw_error()));
      return handle;
    });
  }

  #tableObject(handle) {
    const facts = JSON.parse(this.#m.UTF8ToString(this.#m._wsw_table_json(handle)));
    const axisPtr = this.#m._wsw_table_axis(handle);
    return {
      layout: facts.layout,
      samples: facts.samples,
      count: facts.count,
      axis: axisPtr ? this.#copyDoubles(axisPtr, facts.samples) : null,
      axisName: facts.axisName,
      names: facts.names,
      spectra: Array.from({ length: facts.count },
        (_, k) => this.#copyDoubles(this.#m._wsw_table_spectrum(handle, k), facts.samples)),
      positions: facts.positions,
      header: facts.header,
      warnings: facts.warnings,
      mapWidth: facts.mapWidth,
    };
  }

  #axisOf(o, n) {
    if (o.axis === undefined || o.axis === null) return null;
    const axis = floatArray(o.axis, 'axis');
    if (axis.length !== n) throw new TypeError(`axis has ${axis.length} values for ${n} samples`);
    return axis;
  }

  #check(status) {
    if (status === 0) return;
    const text = this.statusText(status);
    throw new WaveletSmoothError(status === CANCELLED ? `cancelled: ${text}` : text, { status, statusText: text });
  }

  #copyDoubles(ptr, count) {
    return new Float64Array(this.#doubles().subarray(ptr / 8, ptr / 8 + count));
  }

  // The quality figures (raman_denoise_quality) at ptr.
  #report(ptr) {
    const [, noise, correlation, height, before, removed, removedToNoise, distortion, band, spikes, negative,
      safeguard, hasNaN, warning] = this.#reportLayout;
    const view = new DataView(this.#bytes().buffer);
    return {
      noiseSigma: view.getFloat64(ptr + noise, true),
      noiseCorrelation: view.getFloat64(ptr + correlation, true),
      peakHeight: view.getFloat64(ptr + height, true),
      peakSnrBefore: view.getFloat64(ptr + before, true),
      removedSigma: view.getFloat64(ptr + removed, true),
      removedToNoise: view.getFloat64(ptr + removedToNoise, true),
      distortion: view.getFloat64(ptr + distortion, true),
      distortionWarning: view.getInt32(ptr + warning, true) !== 0,
      narrowestBand: view.getFloat64(ptr + band, true),
      spikesRemoved: Number(view.getBigInt64(ptr + spikes, true)),
      negativeSamples: Number(view.getBigInt64(ptr + negative, true)),
      peakWeightSafeguard: view.getInt32(ptr + safeguard, true),
      hasNaN: view.getInt32(ptr + hasNaN, true) !== 0,
    };
  }

  // Runs `work` with an allocator whose blocks are all freed afterwards.
  #withMemory(work) {
    const instance = this;
    const blocks = [];
    const m = this.#m;
    const allocate = (size) => {
      const ptr = m._malloc(size);
      if (!ptr) throw new WaveletSmoothError(this.statusText(-10), { status: -10, statusText: this.statusText(-10) });
      blocks.push(ptr);
      return ptr;
    };
    const alloc = {
      bytes: allocate,
      doubles(values) {
        const ptr = allocate(Math.max(8 * values.length, 8));
        instance.#doubles().set(values, ptr / 8);
        return ptr;
      },
      string(text) {
        const size = m.lengthBytesUTF8(text) + 1;
        const ptr = allocate(size);
        m.stringToUTF8(text, ptr, size);
        return ptr;
      },
    };
    try {
      return work(alloc);
    } finally {
      for (const ptr of blocks) m._free(ptr);
    }
  }
}

// The arguments of wavelet-smooth that write what process(bytes, name,
// options) returns: csv to OUTPUT (and reportCsv to REPORT), the file
// read from `name`.
export function commandWords(name, options = {}) {
  const o = checkOptions(options, PROCESS_OPTIONS, 'commandWords');
  const words = ['wavelet-smooth'];
  if (o.separator) words.push(`--separator=${o.separator}`);
  if (o.decimal) words.push(`--decimal=${o.decimal}`);
  if (o.layout && o.layout !== 'auto') words.push(`--layout=${o.layout}`);
  if (o.axisColumn) words.push(`--axis-column=${o.axisColumn}`);
  if (o.columns) words.push(`--columns=${o.columns}`);
  const despike = o.despike ?? 'off';
  if (despike === 'auto') words.push('--despike');
  else if (despike === 'map' && o.mapWidth) words.push(`--despike=map:${o.mapWidth}`);
  else if (despike !== 'off') words.push(`--despike=${despike}`);
  if (o.narrowestBand) words.push(`--narrowest-band=${o.narrowestBand}`);
  if (o.exact && !o.baselineFree) words.push('--exact');
  if (o.baselineFree) words.push('--baseline-free');
  if (o.digits) words.push(`--precision=${o.digits}`);
  if (o.report) words.push('--report', 'REPORT');
  words.push(name, '-o', 'OUTPUT');
  return words;
}

// commandWords as one line for a POSIX shell.
export function commandLine(name, options = {}) {
  return commandWords(name, options)
    .map((word) => (/^[\w./:=+-]+$/.test(word) ? word : `'${word.replaceAll("'", "'\\''")}'`))
    .join(' ');
}

// The processors this machine has (its threads are the default of the
// threaded build; at most 16).
function processors() {
  const count = globalThis.navigator?.hardwareConcurrency ?? 1;
  return Math.min(16, Math.max(1, count));
}

// Loads an instance of the WebAssembly module.  options: threads (the
// threaded build only: the threads its calls may use, default one per
// processor, at most 16; its pool of threads - 1 workers is made now, since
// a worker cannot start while the thread that waits for it blocks); the
// others go to Emscripten's module factory (locateFile, wasmBinary,
// instantiateWasm, mainScriptUrlOrBlob, ...).
export async function load(options = {}) {
  const { threads = processors(), ...factoryOptions } = options;
  if (!Number.isInteger(threads) || threads < 1) throw new TypeError('threads must be a whole number from 1');
  // Emscripten 3.1.6 reads the .wasm file of its Node build from disk only
  // by a path that locateFile gives.
  const onNode = typeof globalThis.process?.versions?.node === 'string';
  const settings = { threadPoolSize: threads - 1, ...factoryOptions };
  if (onNode && !settings.locateFile) settings.locateFile = (path, folder) => folder + path;
  return new WaveletSmooth(await createWaveletSmoothModule(settings), threads);
}

let shared = null;
function sharedInstance() {
  shared ??= load();
  return shared;
}

// WaveletSmooth.denoise on a shared instance, loaded on first use.
export async function denoise(values, options) {
  return (await sharedInstance()).denoise(values, options);
}

// WaveletSmooth.read on a shared instance, loaded on first use.
export async function read(bytes, name, options) {
  return (await sharedInstance()).read(bytes, name, options);
}

// WaveletSmooth.process on a shared instance, loaded on first use.
export async function process(bytes, name, options) {
  return (await sharedInstance()).process(bytes, name, options);
}
