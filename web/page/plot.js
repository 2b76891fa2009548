// The plot of one spectrum: input, denoised and residual (input - denoised,
// on its own scale at the right) against the file's axis, zoomable by
// dragging (uPlot).
import uPlot from './vendor/uPlot.esm.js';

const HEIGHT = 360;

// The axis's name as the file gives it, or what the samples are.
function axisLabel(table) {
  if (table.axisName) return table.axisName;
  return table.axis ? 'axis' : 'sample';
}

export class SpectrumPlot {
  constructor(container) {
    this.container = container;
    this.chart = null;
    this.label = null;
  }

  // uPlot takes x ascending: a descending axis is shown reversed.
  show(table, input, denoised, name) {
    const n = input.length;
    const x = table.axis ? Float64Array.from(table.axis) : Float64Array.from({ length: n }, (_, i) => i + 1);
    const residual = new Float64Array(n);
    for (let i = 0; i < n; ++i) residual[i] = input[i] - denoised[i];
    let series = [x, Float64Array.from(input), Float64Array.from(denoised), residual];
    if (n > 1 && x[0] > x[n - 1]) series = series.map((values) => values.reverse());
    const label = axisLabel(table);
    this.container.setAttribute('aria-label',
      `Plot of ${name}: input, denoised and residual against ${label}, ${n} samples`);
    if (this.chart && this.label === label) {
      this.chart.setData(series);
      return;
    }
    this.chart?.destroy();
    this.label = label;
    this.chart = new uPlot(this.options(label), series, this.container);
  }

  options(label) {
    return {
      width: this.width(),
      height: HEIGHT,
      scales: { x: { time: false }, residual: { auto: true } },
      cursor: { drag: { x: true, y: false } },
      series: [
        { label },
        { label: 'input', stroke: '#8c8c8c', width: 1 },
        { label: 'denoised', stroke: '#1f5fbf', width: 1.5 },
        { label: 'residual', stroke: 'rgba(192, 57, 43, 0.55)', width: 1, scale: 'residual' },
      ],
      axes: [
        { label },
        { label: 'intensity' },
        { label: 'residual', scale: 'residual', side: 1, grid: { show: false } },
      ],
    };
  }

  width() {
    return Math.max(320, this.container.clientWidth || 800);
  }

  resetZoom() {
    if (!this.chart) return;
    const x = this.chart.data[0];
    this.chart.setScale('x', { min: x[0], max: x[x.length - 1] });
  }

  resize() {
    this.chart?.setSize({ width: this.width(), height: HEIGHT });
  }
}
