// The map view: the intensity at one band of every point of a raster map,
// before and after denoising, on one colour scale; a click (or the arrow
// keys) picks a point, whose spectrum the plot then shows.
const IMAGE_SIZE = 256;  // CSS pixels across, about

// A perceptually ordered colour scale (dark blue to yellow), 0..1 to RGB.
const STOPS = [[68, 1, 84], [59, 82, 139], [33, 145, 140], [94, 201, 98], [253, 231, 37]];
function colour(t) {
  const u = Math.min(Math.max(t, 0), 1) * (STOPS.length - 1);
  const i = Math.min(Math.floor(u), STOPS.length - 2);
  const f = u - i;
  return STOPS[i].map((c, j) => Math.round(c + f * (STOPS[i + 1][j] - c)));
}

export class MapView {
  constructor(before, after, slider, readout, pixelText, onPick) {
    this.canvases = [before, after];
    this.slider = slider;
    this.readout = readout;
    this.pixelText = pixelText;
    this.onPick = onPick;
    this.result = null;
    this.selected = 0;
    slider.addEventListener('input', () => this.draw());
    for (const canvas of this.canvases) {
      canvas.addEventListener('click', (event) => this.pickAt(canvas, event));
      canvas.addEventListener('keydown', (event) => this.step(event));
    }
  }

  // A map of `width` points per row; the band starts at the input's
  // strongest (largest mean intensity).
  show(result, width) {
    this.result = result;
    this.width = width;
    this.rows = Math.ceil(result.table.count / width);
    this.scale = Math.max(1, Math.floor(IMAGE_SIZE / Math.max(width, this.rows)));
    const { samples, spectra } = result.table;
    const mean = new Float64Array(samples);
    for (const spectrum of spectra) for (let i = 0; i < samples; ++i) mean[i] += spectrum[i];
    let strongest = 0;
    for (let i = 1; i < samples; ++i) if (mean[i] > mean[strongest]) strongest = i;
    this.slider.max = String(samples - 1);
    this.slider.value = String(strongest);
    for (const canvas of this.canvases) {
      canvas.width = width * this.scale;
      canvas.height = this.rows * this.scale;
    }
    this.selected = 0;
    this.draw();
  }

  select(k) {
    if (!this.result) return;
    this.selected = k;
    this.draw();
  }

  draw() {
    if (!this.result) return;
    const band = Number(this.slider.value);
    const { table, denoised } = this.result;
    const position = table.axis ? table.axis[band] : band + 1;
    this.readout.textContent = `${position} ${table.axisName ? `(${table.axisName})` : ''}`.trim();
    const images = [table.spectra, denoised].map((spectra) => spectra.map((s) => s[band]));
    let low = Infinity;
    let high = -Infinity;
    for (const image of images) {
      for (const v of image) {
        if (Number.isFinite(v)) {
          low = Math.min(low, v);
          high = Math.max(high, v);
        }
      }
    }
    const span = high > low ? high - low : 1;
    images.forEach((image, which) => {
      const canvas = this.canvases[which];
      const context = canvas.getContext('2d');
      context.clearRect(0, 0, canvas.width, canvas.height);
      image.forEach((v, k) => {
        const [r, g, b] = Number.isFinite(v) ? colour((v - low) / span) : [255, 0, 255];
        context.fillStyle = `rgb(${r},${g},${b})`;
        context.fillRect((k % this.width) * this.scale, Math.floor(k / this.width) * this.scale, this.scale,
          this.scale);
      });
      const k = this.selected;
      context.strokeStyle = '#ff2d55';
      context.lineWidth = Math.max(1, this.scale / 4);
      context.strokeRect((k % this.width) * this.scale, Math.floor(k / this.width) * this.scale, this.scale,
        this.scale);
    });
    const names = table.positions[this.selected]?.join(', ') ?? '';
    this.pixelText.textContent = `Point ${this.selected + 1} (column ${this.selected % this.width + 1}, row ` +
      `${Math.floor(this.selected / this.width) + 1}${names ? `; position ${names}` : ''}): input ` +
      `${images[0][this.selected]}, denoised ${images[1][this.selected]}`;
  }

  pickAt(canvas, event) {
    const box = canvas.getBoundingClientRect();
    const column = Math.floor(((event.clientX - box.left) / box.width) * this.width);
    const row = Math.floor(((event.clientY - box.top) / box.height) * this.rows);
    this.pick(row * this.width + column);
  }

  step(event) {
    const moves = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -this.width, ArrowDown: this.width };
    if (!(event.key in moves)) return;
    event.preventDefault();
    this.pick(this.selected + moves[event.key]);
  }

  pick(k) {
    if (!this.result || k < 0 || k >= this.result.table.count) return;
    this.onPick(k);
  }
}
