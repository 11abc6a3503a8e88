// Runs the WebAssembly engine under Node.js: every program of examples/ and
// tests/programs must print and report exactly what ConsoleZorvic does, and the
// plot's evaluation must give the values of the native library.
//   node web/test/engine-check.mjs BUILD_WASM_DIR   (CONSOLE_ZORVIC names the runner)
import assert from 'node:assert/strict';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { consoleReference, findConsoleZorvic, functionChain, programFiles } from './reference.mjs';
import fs from 'node:fs';
import os from 'node:os';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const wasmDir = path.resolve(process.argv[2] ?? path.join(sourceDir, 'build-wasm'));
const require = createRequire(import.meta.url);
const createZorvic = require(path.join(wasmDir, 'zorvic_engine_node.js'));
const consoleZorvic = findConsoleZorvic(sourceDir);

const engine = await createZorvic();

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

function run(program, typed = '') {
    withString(program, (p) => withString(typed, (t) => engine._zorvicRun(p, t)));
    return {
        output: engine.UTF8ToString(engine._zorvicOutput()),
        errors: engine.UTF8ToString(engine._zorvicErrors()),
    };
}

function evaluate(expression, points) {
    const at = engine._malloc(points.length * 16);
    const values = new Float64Array(engine.HEAPF64.buffer, at, points.length * 2);
    points.forEach(([re, im], k) => values.set([re, im], 2 * k));
    withString(expression, (e) => engine._zorvicEvaluate(e, at, points.length));
    const view = new Float64Array(engine.HEAPF64.buffer, at, points.length * 2);
    const result = points.map((_, k) => [view[2 * k], view[2 * k + 1]]);
    engine._free(at);
    return result;
}

let failures = 0;
function check(name, body) {
    try {
        body();
        console.log(`ok   ${name}`);
    } catch (error) {
        failures++;
        console.log(`FAIL ${name}\n${error.message}`);
    }
}

// Programs of the source tree, and a few written here where wasm could part from
// the native build: deep recursion, libm and the printing of special values.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvic-wasm-'));
const written = {
    'chain_990.zv': functionChain(990),
    'chain_1010.zv': functionChain(1010),
    'deep_brackets.zv': `print ${'('.repeat(900)}1${')'.repeat(900)} "\\n"\n`,
    'too_deep.zv': 'function "f" 1\nfunction "f" f(x) + 1\nprint f(1)\n',
    'double_recursion.zv': 'function "g" 1\nfunction "g" g(x) + g(x)\nprint g(1)\n',
    'deep_calls.zv': 'function "h" 1\nfunction "h" if(x < 1, 0, h(x - 1) + 1)\nprint h(900)\n',
    'prelude.zv': '%include "complex.zv"\nprint abs(3+4i) " " arg(i) " " exp(i*p) " " sqrt(0-4) "\\n"\n',
    'missing_include.zv': '%include "nowhere.zv"\nprint 1\n',
    'libm.zv': 'print sin(2+3i) " " cos(1) " " tan(1+i) " " asin(2) " " acos(0.3) "\\n"\n' +
               'print atan(1+i) " " sinh(1) " " cosh(i) " " tanh(2) " " log(0-1) "\\n"\n' +
               'print log10(7) " " 2^0.5 " " e^(1/3) " " factorial(170) " " logn(3, 10) "\\n"\n' +
               'print 1/0 " " (0-1)/0 " " 0/0 " " 1e308*10 " " 1e-320 "\\n"\n',
    'input.zv': 'print "a? "\na = input\nprint "b? "\nb = input\nprint a*b "\\n"\nc = input\nprint c\n',
    'input.in': '6\n7\n',
};
for (const [name, text] of Object.entries(written))
    fs.writeFileSync(path.join(scratch, name), text);

const programs = [...programFiles(sourceDir, ['examples', 'tests/programs']),
                  ...Object.keys(written).filter((n) => n.endsWith('.zv'))
                      .map((n) => path.join(scratch, n))];
for (const program of programs) {
    check(path.relative(sourceDir, program), () => {
        const expected = consoleReference(consoleZorvic, program);
        // Includes are named relative to the program's folder, which the browser lacks;
        // the runner is asked the same from a folder without the included files.
        const actual = run(fs.readFileSync(program, 'utf8'), expected.typed);
        assert.equal(actual.output, expected.output);
        assert.equal(actual.errors, expected.errors);
    });
}

check('a nesting beyond the limit is reported, not a crash', () => {
    const result = run(written['double_recursion.zv']);
    assert.match(result.errors, /Expression nesting too deep/);
});

check('evaluation at points uses the functions of the run', () => {
    run('function "f" sin(x)/x\n');
    const [[re1, im1], [re2, im2]] = evaluate('f(z)', [[1, 0], [0, 1]]);
    assert.ok(Math.abs(re1 - Math.sin(1)) < 1e-15 && im1 === 0, `${re1} ${im1}`);
    assert.ok(Math.abs(re2 - Math.sinh(1)) < 1e-15 && Math.abs(im2) < 1e-15, `${re2} ${im2}`);
});

check('a point with an error gives NaN and the next point is unharmed', () => {
    run('function "g" a[x]\na[1] = 5\n');
    const values = evaluate('g(z)', [[2, 0], [1, 0]]);
    assert.ok(Number.isNaN(values[0][0]) && Number.isNaN(values[0][1]), String(values[0]));
    assert.deepEqual(values[1], [5, 0]);
});

fs.rmSync(scratch, { recursive: true, force: true });
if (failures) {
    console.log(`${failures} failed`);
    process.exit(1);
}
console.log('all passed');
