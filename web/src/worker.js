// The engine's worker: runs programs and evaluates plots off the page's thread, so a
// long run never freezes the page. The page ends a run by ending the worker.
import { colourValues } from './domain.js';

/* global createZorvic, importScripts */
importScripts('zorvic_engine.js');

let engine = null;
let lastRun = null; // the program and input the engine's state comes from
const pending = [];

function withString(text, use) {
    const size = engine.lengthBytesUTF8(text) + 1;
    const at = engine._malloc(size);
    engine.stringToUTF8(text, at, size);
    try {
        return use(at);
    } finally {
        engine._free(at);
    }
}

function run(program, input) {
    const failed = withString(program, (p) => withString(input, (t) => engine._zorvicRun(p, t)));
    lastRun = { program, input };
    return {
        output: engine.UTF8ToString(engine._zorvicOutput()),
        errors: engine.UTF8ToString(engine._zorvicErrors()),
        failed: failed !== 0,
    };
}

// Pixel centres of a width x height grid over the rectangle, row by row from the top.
function evaluateGrid(expression, view, width, height) {
    const count = width * height;
    const at = engine._malloc(count * 16);
    try {
        let values = new Float64Array(engine.HEAPF64.buffer, at, count * 2);
        const dx = (view.reMax - view.reMin) / width;
        const dy = (view.imMax - view.imMin) / height;
        for (let y = 0, k = 0; y < height; ++y) {
            const im = view.imMax - (y + 0.5) * dy;
            for (let x = 0; x < width; ++x, k += 2) {
                values[k] = view.reMin + (x + 0.5) * dx;
                values[k + 1] = im;
            }
        }
        withString(expression, (e) => engine._zorvicEvaluate(e, at, count));
        // The heap may have grown meanwhile: view it afresh.
        values = new Float64Array(engine.HEAPF64.buffer, at, count * 2);
        return new Float64Array(values);
    } finally {
        engine._free(at);
    }
}

function handle(message) {
    if (message.type === 'run') {
        postMessage({ type: 'ran', id: message.id, ...run(message.program, message.input) });
    } else if (message.type === 'plot') {
        const started = performance.now();
        let ran = null;
        if (!lastRun || lastRun.program !== message.program || lastRun.input !== message.input)
            ran = run(message.program, message.input);
        const { width, height } = message;
        const values = evaluateGrid(message.expression, message.view, width, height);
        const pixels = colourValues(values, width * height);
        postMessage({
            type: 'plotted', id: message.id, width, height, view: message.view, values, pixels,
            errors: ran && ran.failed ? ran.errors : '',
            milliseconds: performance.now() - started,
        }, [values.buffer, pixels.buffer]);
    }
}

function handleSafely(message) {
    try {
        handle(message);
    } catch (error) {
        // Such as the browser's stack running out: the engine's state is lost with
        // it, so the page starts a fresh worker.
        postMessage({ type: 'crashed', id: message.id, message: String(error.message ?? error) });
    }
}

onmessage = (event) => {
    if (event.data.type === 'start') {
        // The page compiles the module once and hands it to every worker it starts.
        createZorvic({
            instantiateWasm(imports, done) {
                WebAssembly.instantiate(event.data.module, imports).then(done);
                return {};
            },
        }).then((module) => {
            engine = module;
            postMessage({ type: 'ready' });
            for (const message of pending.splice(0))
                handleSafely(message);
        });
    } else if (engine) {
        handleSafely(event.data);
    } else {
        pending.push(event.data);
    }
};
