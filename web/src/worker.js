// The engine's worker: runs programs and evaluates plots off the page's thread, so a
// long run never freezes the page. The page ends a run by ending the worker.
import { colourValues } from './domain.js';

/* global createZorvic, importScripts */
importScripts('zorvic_engine.js');

let engine = null;
let lastRun = null; // the program and input the engine's state comes from
const pending = [];

// The engine's deepest evaluations need more stack than a worker thread has (about
// half a megabyte in Chromium). Where WebAssembly.promising exists (JS promise
// integration), a call made through it runs on a stack of its own, larger than the
// worker thread's; elsewhere the calls are made directly.
let runEntry = null;
let evaluateEntry = null;

function prepareEntries() {
    const direct = (f) => (...args) => Promise.resolve(f(...args));
    runEntry = direct(engine._zorvicRun);
    evaluateEntry = direct(engine._zorvicEvaluate);
    if (typeof WebAssembly.promising !== 'function')
        return;
    // The first call of each replaces emscripten's lazy wrapper with the module's own
    // export, which is what WebAssembly.promising takes.
    const empty = engine._malloc(1);
    engine.HEAPU8[empty] = 0;
    engine._zorvicRun(empty, empty);
    engine._zorvicEvaluate(empty, empty, 0);
    engine._free(empty);
    try {
        runEntry = WebAssembly.promising(engine._zorvicRun);
        evaluateEntry = WebAssembly.promising(engine._zorvicEvaluate);
    } catch {
        // Not the module's own exports after all: the direct calls stay.
    }
}

// Copies of `texts` in the engine's memory for the time `use` takes.
async function withStrings(texts, use) {
    const pointers = texts.map((text) => {
        const size = engine.lengthBytesUTF8(text) + 1;
        const at = engine._malloc(size);
        engine.stringToUTF8(text, at, size);
        return at;
    });
    try {
        return await use(...pointers);
    } finally {
        pointers.forEach((at) => engine._free(at));
    }
}

async function run(program, input) {
    const failed = await withStrings([program, input], (p, t) => runEntry(p, t));
    lastRun = { program, input };
    return {
        output: engine.UTF8ToString(engine._zorvicOutput()),
        errors: engine.UTF8ToString(engine._zorvicErrors()),
        failed: failed !== 0,
    };
}

// Pixel centres of a width x height grid over the rectangle, row by row from the top.
async function evaluateGrid(expression, view, width, height) {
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
        await withStrings([expression], (e) => evaluateEntry(e, at, count));
        // The heap may have grown meanwhile: view it afresh.
        values = new Float64Array(engine.HEAPF64.buffer, at, count * 2);
        return new Float64Array(values);
    } finally {
        engine._free(at);
    }
}

async function handle(message) {
    if (message.type === 'run') {
        postMessage({ type: 'ran', id: message.id, ...await run(message.program, message.input) });
    } else if (message.type === 'plot') {
        const started = performance.now();
        let ran = null;
        if (!lastRun || lastRun.program !== message.program || lastRun.input !== message.input)
            ran = await run(message.program, message.input);
        const { width, height } = message;
        const values = await evaluateGrid(message.expression, message.view, width, height);
        const pixels = colourValues(values, width * height);
        postMessage({
            type: 'plotted', id: message.id, width, height, view: message.view, values, pixels,
            errors: ran && ran.failed ? ran.errors : '',
            milliseconds: performance.now() - started,
        }, [values.buffer, pixels.buffer]);
    }
}

async function handleSafely(message) {
    try {
        await handle(message);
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
                WebAssembly.instantiate(event.data.module, imports).then((instance) => done(instance));
                return {};
            },
        }).then((module) => {
            engine = module;
            prepareEntries();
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
