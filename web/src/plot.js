// The plot: the domain-coloured image framed by axes with ticks, the value under the
// pointer, zoom with the wheel, pan by dragging, and a PNG of what is shown.

export const kImageSize = 600;
const kMargin = { left: 60, right: 12, top: 12, bottom: 40 };

export function formatNumber(x) {
    if (Number.isNaN(x))
        return 'nan';
    if (!Number.isFinite(x))
        return x > 0 ? 'inf' : '-inf';
    return String(Number(x.toPrecision(6)));
}

export function formatComplex(re, im) {
    if (im === 0)
        return formatNumber(re);
    const imPart = Math.abs(im) === 1 ? 'i' : `${formatNumber(Math.abs(im))}i`;
    if (re === 0)
        return (im < 0 ? '-' : '') + imPart;
    return `${formatNumber(re)}${im < 0 ? '-' : '+'}${imPart}`;
}

// Tick positions: steps of 1, 2 or 5 times a power of ten, about six over the range.
function ticks(from, to) {
    const rough = (to - from) / 6;
    const power = 10 ** Math.floor(Math.log10(rough));
    const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= rough) ?? 10 * power;
    const result = [];
    for (let t = Math.ceil(from / step) * step; t <= to + step * 1e-9; t += step)
        result.push(Math.abs(t) < step * 1e-9 ? 0 : t);
    return result;
}

export class PlotView {
    constructor(canvas, readout, onViewChange) {
        this.canvas = canvas;
        this.readout = readout;
        this.onViewChange = onViewChange;
        this.size = kImageSize;
        canvas.width = kMargin.left + this.size + kMargin.right;
        canvas.height = kMargin.top + this.size + kMargin.bottom;
        canvas.dataset.image = `${kMargin.left} ${kMargin.top} ${this.size} ${this.size}`;
        this.context = canvas.getContext('2d');
        this.image = null; // { bitmap canvas, view, values }
        this.drag = null;
        canvas.addEventListener('pointermove', (e) => this.pointerMove(e));
        canvas.addEventListener('pointerleave', () => this.showReadout(null));
        canvas.addEventListener('pointerdown', (e) => this.pointerDown(e));
        canvas.addEventListener('pointerup', (e) => this.pointerUp(e));
        canvas.addEventListener('pointercancel', () => { this.drag = null; this.draw(); });
        canvas.addEventListener('wheel', (e) => this.wheel(e), { passive: false });
        this.drawFrame();
    }

    // The canvas position of an event, in canvas pixels (the canvas may be drawn smaller).
    canvasPoint(event) {
        const box = this.canvas.getBoundingClientRect();
        return {
            x: ((event.clientX - box.left) * this.canvas.width) / box.width,
            y: ((event.clientY - box.top) * this.canvas.height) / box.height,
        };
    }

    // The complex number at a canvas point of the current image, or null outside it.
    complexAt(point, view = this.image?.view) {
        const u = (point.x - kMargin.left) / this.size;
        const v = (point.y - kMargin.top) / this.size;
        if (!view || u < 0 || u >= 1 || v < 0 || v >= 1)
            return null;
        return {
            re: view.reMin + u * (view.reMax - view.reMin),
            im: view.imMax - v * (view.imMax - view.imMin),
            pixel: Math.floor(v * this.size) * this.size + Math.floor(u * this.size),
        };
    }

    show(result) {
        const bitmap = document.createElement('canvas');
        bitmap.width = result.width;
        bitmap.height = result.height;
        bitmap.getContext('2d').putImageData(
            new ImageData(result.pixels, result.width, result.height), 0, 0);
        this.image = { bitmap, view: result.view, values: result.values };
        this.canvas.dataset.view =
            `${result.view.reMin} ${result.view.reMax} ${result.view.imMin} ${result.view.imMax}`;
        this.draw();
    }

    draw(offset = { x: 0, y: 0 }) {
        const g = this.context;
        g.fillStyle = '#ffffff';
        g.fillRect(0, 0, this.canvas.width, this.canvas.height);
        if (this.image) {
            g.save();
            g.beginPath();
            g.rect(kMargin.left, kMargin.top, this.size, this.size);
            g.clip();
            g.fillStyle = '#dddddd';
            g.fillRect(kMargin.left, kMargin.top, this.size, this.size);
            g.drawImage(this.image.bitmap, kMargin.left + offset.x, kMargin.top + offset.y);
            g.restore();
        }
        this.drawFrame();
    }

    drawFrame() {
        const g = this.context;
        const left = kMargin.left, top = kMargin.top, size = this.size;
        g.strokeStyle = '#000000';
        g.lineWidth = 1;
        g.strokeRect(left - 0.5, top - 0.5, size + 1, size + 1);
        if (!this.image)
            return;
        const { view } = this.image;
        g.fillStyle = '#000000';
        g.font = '12px sans-serif';
        g.textAlign = 'center';
        g.textBaseline = 'top';
        for (const t of ticks(view.reMin, view.reMax)) {
            const x = Math.round(left + ((t - view.reMin) / (view.reMax - view.reMin)) * size) + 0.5;
            g.beginPath();
            g.moveTo(x, top + size);
            g.lineTo(x, top + size + 6);
            g.stroke();
            g.fillText(formatNumber(t), x, top + size + 8);
        }
        g.textAlign = 'right';
        g.textBaseline = 'middle';
        for (const t of ticks(view.imMin, view.imMax)) {
            const y = Math.round(top + ((view.imMax - t) / (view.imMax - view.imMin)) * size) + 0.5;
            g.beginPath();
            g.moveTo(left - 6, y);
            g.lineTo(left, y);
            g.stroke();
            g.fillText(formatComplex(0, t), left - 8, y);
        }
    }

    showReadout(point) {
        const at = point && this.complexAt(point);
        if (!at) {
            this.readout.textContent = '';
            return;
        }
        const { values } = this.image;
        const re = values[2 * at.pixel], im = values[2 * at.pixel + 1];
        const value = Number.isNaN(re) && Number.isNaN(im) ? 'no value' : formatComplex(re, im);
        this.readout.textContent = `z = ${formatComplex(at.re, at.im)}    f(z) = ${value}`;
    }

    pointerMove(event) {
        const point = this.canvasPoint(event);
        if (this.drag) {
            this.drag.moved = true;
            this.draw({ x: point.x - this.drag.start.x, y: point.y - this.drag.start.y });
            return;
        }
        this.showReadout(point);
    }

    pointerDown(event) {
        if (!this.image || !this.complexAt(this.canvasPoint(event)))
            return;
        this.canvas.setPointerCapture(event.pointerId);
        this.drag = { start: this.canvasPoint(event), moved: false };
    }

    pointerUp(event) {
        const drag = this.drag;
        this.drag = null;
        if (!drag || !drag.moved)
            return;
        const point = this.canvasPoint(event);
        const { view } = this.image;
        const dRe = (-(point.x - drag.start.x) / this.size) * (view.reMax - view.reMin);
        const dIm = ((point.y - drag.start.y) / this.size) * (view.imMax - view.imMin);
        this.onViewChange({
            reMin: view.reMin + dRe, reMax: view.reMax + dRe,
            imMin: view.imMin + dIm, imMax: view.imMax + dIm,
        });
    }

    wheel(event) {
        const at = this.image && this.complexAt(this.canvasPoint(event));
        if (!at)
            return;
        event.preventDefault();
        const factor = event.deltaY > 0 ? 1.25 : 0.8;
        const { view } = this.image;
        // The point under the pointer stays where it is.
        this.onViewChange({
            reMin: at.re + (view.reMin - at.re) * factor, reMax: at.re + (view.reMax - at.re) * factor,
            imMin: at.im + (view.imMin - at.im) * factor, imMax: at.im + (view.imMax - at.im) * factor,
        });
    }

    downloadPng(fileName) {
        this.canvas.toBlob((blob) => {
            const link = document.createElement('a');
            link.href = URL.createObjectURL(blob);
            link.download = fileName;
            link.click();
            setTimeout(() => URL.revokeObjectURL(link.href), 10000);
        }, 'image/png');
    }
}
