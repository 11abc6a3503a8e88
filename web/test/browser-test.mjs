// The playground in headless Chromium, served as a user would serve it: every program
// of examples/ (and tests/programs) shows what ConsoleZorvic shows, links run at
// once, Stop ends an endless loop, the plot's colours follow the argument, and an
// error is shown in red with its line marked.
//   node web/test/browser-test.mjs [WEB_DIR]
// CONSOLE_ZORVIC names the runner to compare with, CHROMIUM the browser.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import {
    consoleReference, findChromium, findConsoleZorvic, functionChain, programFiles,
} from './reference.mjs';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const webDir = path.resolve(process.argv[2] ?? path.join(sourceDir, 'build', 'web'));
const consoleZorvic = findConsoleZorvic(sourceDir);

// The served folder, on a free port.
function serve() {
    const server = spawn(path.join(sourceDir, 'scripts', 'serve-web.sh'), ['0', webDir],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    return new Promise((resolve, reject) => {
        let text = '';
        server.stdout.on('data', (chunk) => {
            text += chunk;
            const match = /http:\/\/127\.0\.0\.1:\d+\//.exec(text);
            if (match)
                resolve({ server, url: match[0] });
        });
        server.on('exit', (code) => reject(new Error(`the server ended (${code})`)));
    });
}

const { server, url } = await serve();
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvic-chromium-'));
// FIREFOX names a Firefox to drive instead of Chromium (not part of the test command).
const browser = process.env.FIREFOX
    ? await puppeteer.launch({ browser: 'firefox', executablePath: process.env.FIREFOX, headless: true })
    : await puppeteer.launch({
        executablePath: findChromium(),
        headless: true,
        userDataDir: profile,
        args: [
            '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync',
            // Containers often give /dev/shm only a few megabytes.
            '--disable-dev-shm-usage',
            ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
        ],
    });

let failures = 0;
// Firefox logs this when a worker ends inside a call made through WebAssembly.promising,
// as Stop ends it; the page has no part in it.
const kStopNoise = process.env.FIREFOX ? ['uncaught exception: undefined'] : [];

async function check(name, body, { toleratedErrors = [] } = {}) {
    const page = await browser.newPage();
    const pageErrors = [];
    page.on('pageerror', (error) => {
        if (!toleratedErrors.includes(error.message))
            pageErrors.push(error.message);
    });
    try {
        await body(page);
        assert.deepEqual(pageErrors, [], 'errors in the page');
        console.log(`ok   ${name}`);
    } catch (error) {
        failures++;
        console.log(`FAIL ${name}\n${error.stack}`);
    } finally {
        await page.close();
    }
}

const runState = (page) => page.$eval('#status', (e) => e.dataset.state);
const waitForRunEnd = (page, timeout = 10000) =>
    page.waitForFunction(
        () => ['ended', 'failed'].includes(document.getElementById('status').dataset.state),
        { timeout });
const panes = async (page) => ({
    output: await page.$eval('#output', (e) => e.textContent),
    errors: await page.$eval('#errors', (e) => e.textContent),
});
// The editor's lines as drawn (all of them: the programs here are short).
const editorText = (page) =>
    page.$$eval('.cm-content .cm-line', (lines) => lines.map((l) => l.textContent).join('\n'));

async function open(page, fragment = '') {
    await page.goto(url + fragment);
    await page.waitForFunction(() => document.getElementById('status').dataset.state !== undefined &&
                                     document.getElementById('status').textContent !== '');
}

const srcLink = (program) => `#src=${encodeURIComponent(program)}&run`;
const codeLink = (program) =>
    `#code=${zlib.deflateRawSync(Buffer.from(program)).toString('base64url')}&run`;

for (const program of programFiles(sourceDir, ['examples'])) {
    const name = path.basename(program, '.zv');
    await check(`example ${name} from the menu`, async (page) => {
        await open(page);
        await page.select('#examples', name);
        assert.equal(await editorText(page), fs.readFileSync(program, 'utf8'));
        await page.type('#input', consoleReference(consoleZorvic, program).typed);
        await page.click('#run');
        await waitForRunEnd(page);
        const expected = consoleReference(consoleZorvic, program);
        assert.deepEqual(await panes(page), { output: expected.output, errors: expected.errors });
    });
}

// The programs of the tests travel as src= links; those without typed input run at
// once.
for (const program of programFiles(sourceDir, ['tests/programs'])) {
    await check(`${path.relative(sourceDir, program)} from a src= link`, async (page) => {
        const expected = consoleReference(consoleZorvic, program);
        const text = fs.readFileSync(program, 'utf8');
        if (expected.typed) {
            await open(page, `#src=${encodeURIComponent(text)}`);
            await page.type('#input', expected.typed);
            await page.click('#run');
        } else {
            await open(page, srcLink(text));
        }
        await waitForRunEnd(page);
        assert.deepEqual(await panes(page), { output: expected.output, errors: expected.errors });
    });
}

// The worker's stack must hold the deepest nesting the engine allows, and one level
// more must be reported as the native runner reports it.
const kDeepPrograms = {
    chain_990: functionChain(990),
    chain_1010: functionChain(1010),
    recursion: 'function "f" 1\nfunction "f" f(x) + 1\nprint f(1)\n',
    double_recursion: 'function "g" 1\nfunction "g" g(x) + g(x)\nprint g(1)\n',
};
for (const [name, program] of Object.entries(kDeepPrograms)) {
    await check(`deep nesting in the worker: ${name}`, async (page) => {
        const file = path.join(profile, `${name}.zv`);
        fs.writeFileSync(file, program);
        const expected = consoleReference(consoleZorvic, file);
        await open(page, srcLink(program));
        await waitForRunEnd(page);
        assert.deepEqual(await panes(page), { output: expected.output, errors: expected.errors });
    });
}

const kLinked = 'z = 1 + 2i\nprint "z*z = " z*z "\\n"\n';
await check('a code= link opens its program and runs it at once', async (page) => {
    await open(page, codeLink(kLinked));
    await waitForRunEnd(page);
    assert.equal(await editorText(page), kLinked);
    assert.deepEqual(await panes(page), { output: 'z*z = -3+4i\n', errors: '' });
});

await check('a src= link keeps its plus signs', async (page) => {
    await open(page, '#src=print%201+2&run');
    await waitForRunEnd(page);
    assert.deepEqual(await panes(page), { output: '3', errors: '' });
});

await check('Copy link makes a code= link that gives the program back', async (page) => {
    await open(page, `#src=${encodeURIComponent(kLinked)}`);
    await page.click('#copy-link');
    await page.waitForFunction(() => !document.getElementById('link').hidden);
    const link = await page.$eval('#link', (e) => e.value);
    const code = /#code=([A-Za-z0-9_-]+)$/.exec(link);
    assert.ok(code, link);
    assert.equal(zlib.inflateRawSync(Buffer.from(code[1], 'base64url')).toString(), kLinked);
});

await check('input lines are what input reads, one per call', async (page) => {
    await open(page, `#src=${encodeURIComponent('a = input\nb = input\nprint a*b\n')}`);
    await page.type('#input', '6\n7');
    await page.click('#run');
    await waitForRunEnd(page);
    assert.deepEqual(await panes(page), { output: '42', errors: '' });
});

await check('Stop ends an endless loop within a second, and the next run works', async (page) => {
    await open(page, `#src=${encodeURIComponent('label "a"\ngoto "a"\n')}&run`);
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await runState(page), 'running');
    // The page answers while the loop runs: it runs in the worker.
    assert.equal(await page.evaluate(() => 6 * 7), 42);
    await page.click('#stop');
    await page.waitForFunction(() => document.getElementById('status').dataset.state === 'stopped',
                               { timeout: 1000 });
    await page.click('.cm-content');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.keyboard.type('print 5');
    await page.click('#run');
    await waitForRunEnd(page, 1000);
    assert.deepEqual(await panes(page), { output: '5', errors: '' });
}, { toleratedErrors: kStopNoise });

await check('Ctrl+Enter runs the program', async (page) => {
    await open(page, '#src=print%208');
    await page.click('.cm-content');
    await page.keyboard.down('Control');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Control');
    await waitForRunEnd(page);
    assert.equal((await panes(page)).output, '8');
});

await check('the editor colours Zorvic and has find and bracket matching', async (page) => {
    await open(page, `#src=${encodeURIComponent('print "a" (1) // c\n%include "b"\n')}`);
    const styles = await page.$$eval('.cm-content .cm-line span', (spans) => spans.map((s) => {
        const style = getComputedStyle(s);
        return [s.textContent, style.fontWeight, style.fontStyle, style.color];
    }));
    assert.deepEqual(styles, [
        ['print', '700', 'normal', 'rgb(0, 0, 0)'],
        ['"a"', '400', 'italic', 'rgb(0, 0, 255)'],
        ['1', '400', 'normal', 'rgb(0, 0, 128)'],
        ['// c', '400', 'italic', 'rgb(128, 128, 128)'],
        ['%include "b"', '400', 'normal', 'rgb(0, 128, 0)'],
    ]);
    await page.click('.cm-content');
    await page.keyboard.down('Control');
    await page.keyboard.press('Home');
    await page.keyboard.up('Control');
    for (let k = 0; k < 'print "a" ('.length; ++k)
        await page.keyboard.press('ArrowRight');
    assert.deepEqual(await page.$$eval('.cm-matchingBracket', (b) => b.map((e) => e.textContent)),
                     ['(', ')']);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyF');
    await page.keyboard.up('Control');
    assert.ok(await page.$('.cm-search'), 'no find panel');
});

await check('an error is shown in red and its line is marked', async (page) => {
    const program = 'print 1\nx = 2\nprint y\nprint 3\n';
    await open(page, srcLink(program));
    await waitForRunEnd(page);
    const file = path.join(profile, 'error.zv');
    fs.writeFileSync(file, program);
    const expected = consoleReference(consoleZorvic, file);
    assert.deepEqual(await panes(page), { output: expected.output, errors: expected.errors });
    assert.match(expected.errors, /^Line 3:/);
    assert.equal(await page.$eval('#errors', (e) => getComputedStyle(e).color), 'rgb(192, 0, 0)');
    assert.deepEqual(await page.$$eval('.cm-errorLine', (lines) => lines.map((l) => l.textContent)),
                     ['print y']);
});

// The canvas pixel that shows z, and its hue in degrees (NaN for a grey).
async function plotPixel(page, re, im) {
    return page.evaluate((re, im) => {
        const canvas = document.getElementById('plot');
        const [left, top, width, height] = canvas.dataset.image.split(' ').map(Number);
        const [reMin, reMax, imMin, imMax] = canvas.dataset.view.split(' ').map(Number);
        const x = Math.floor(left + ((re - reMin) / (reMax - reMin)) * width);
        const y = Math.floor(top + ((imMax - im) / (imMax - imMin)) * height);
        const [r, g, b] = canvas.getContext('2d').getImageData(x, y, 1, 1).data;
        const max = Math.max(r, g, b), min = Math.min(r, g, b);
        let hue = NaN;
        if (max > min) {
            const d = max - min;
            hue = max === r ? ((g - b) / d) % 6 : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
            hue = (hue * 60 + 360) % 360;
        }
        return { rgb: [r, g, b], hue };
    }, re, im);
}

async function plotExpression(page, expression) {
    await page.$eval('#plot-expression', (e, text) => { e.value = text; }, expression);
    await page.$eval('#plot', (e) => { delete e.dataset.view; });
    await page.click('#plot-button');
    await page.waitForFunction(() => document.getElementById('plot').dataset.view, { timeout: 10000 });
}

// A complex number as the page writes it: 1, -2.5, 3i, -i, 1+2i, 0.5-i.
function parseComplex(text) {
    const number = (t) => {
        assert.match(t, /^[+-]?\d+(\.\d+)?(e[+-]?\d+)?$/, `not a number in ${text}`);
        return Number(t);
    };
    const imaginary = (t) => (t === '' || t === '+' ? 1 : t === '-' ? -1 : number(t));
    if (!text.endsWith('i'))
        return { re: number(text), im: 0 };
    // The sign that starts the imaginary part: not the first character, not an exponent's.
    const split = [...text.slice(0, -1)].findLastIndex((c, k) => k > 0 && '+-'.includes(c) &&
                                                                text[k - 1] !== 'e');
    if (split < 0)
        return { re: 0, im: imaginary(text.slice(0, -1)) };
    return { re: number(text.slice(0, split)), im: imaginary(text.slice(split, -1)) };
}

const hueDistance = (a, b) => Math.min(Math.abs(a - b), 360 - Math.abs(a - b));

await check('the plot of z is red at 1 and a quarter turn on at i', async (page) => {
    await open(page);
    await plotExpression(page, 'z');
    assert.equal(await page.$eval('#plot', (e) => e.dataset.view), '-2 2 -2 2');
    const one = await plotPixel(page, 1, 0);
    const i = await plotPixel(page, 0, 1);
    const minusOne = await plotPixel(page, -1, 0);
    assert.ok(hueDistance(one.hue, 0) < 3, `hue at 1: ${one.hue} (${one.rgb})`);
    assert.ok(hueDistance(i.hue, 90) < 3, `hue at i: ${i.hue} (${i.rgb})`);
    assert.ok(hueDistance(minusOne.hue, 180) < 3, `hue at -1: ${minusOne.hue} (${minusOne.rgb})`);
});

// Where the plot's image lies on the page: the canvas's box and scale, and the image's
// place inside the canvas.
async function plotPlace(page) {
    const box = await page.$eval('#plot', (e) => {
        e.scrollIntoView();
        const r = e.getBoundingClientRect();
        return { left: r.left, top: r.top, scale: r.width / e.width, image: e.dataset.image };
    });
    const [left, top, width] = box.image.split(' ').map(Number);
    return { box, left, top, width };
}

await check('the plot evaluates the functions the program defined', async (page) => {
    await open(page, `#src=${encodeURIComponent('function "g" 0-x\n')}`);
    await page.focus('.cm-content');
    await page.click('#plot-expression');
    const choices = await page.$$eval('#plot-function option', (o) => o.map((x) => x.value));
    assert.deepEqual(choices, ['', 'g']);
    await page.select('#plot-function', 'g');
    assert.equal(await page.$eval('#plot-expression', (e) => e.value), 'g(z)');
    await page.$eval('#plot', (e) => { delete e.dataset.view; });
    await page.click('#plot-button');
    await page.waitForFunction(() => document.getElementById('plot').dataset.view, { timeout: 10000 });
    const one = await plotPixel(page, 1, 0);
    assert.ok(hueDistance(one.hue, 180) < 3, `hue of g at 1: ${one.hue} (${one.rgb})`);
    // Under the pointer: z and f(z).
    const { box, left, top, width } = await plotPlace(page);
    await page.mouse.move(box.left + (left + 0.75 * width + 0.5) * box.scale,
                          box.top + (top + 0.5 * width + 0.5) * box.scale);
    const readout = await page.$eval('#plot-readout', (e) => e.textContent);
    const shown = /^z = (\S+)\s+f\(z\) = (\S+)$/.exec(readout);
    assert.ok(shown, readout);
    const [z, f] = [parseComplex(shown[1]), parseComplex(shown[2])];
    // f(z) is the value at the centre of the pixel under the pointer: within half a
    // pixel (4/600/2) of -z in each part.
    assert.ok(Math.abs(z.re - 1) < 0.02 && Math.abs(z.im) < 0.02, readout);
    assert.ok(Math.abs(f.re + z.re) < 0.004 && Math.abs(f.im + z.im) < 0.004, readout);
});

await check('Stop ends a plot whose program never ends', async (page) => {
    await open(page, `#src=${encodeURIComponent('label "a"\ngoto "a"\n')}`);
    await page.click('#plot-button');
    await page.waitForFunction(() => document.getElementById('status').dataset.state === 'plotting');
    await page.click('#stop');
    await page.waitForFunction(() => document.getElementById('plot-status').textContent === 'Stopped',
                               { timeout: 1000 });
    assert.equal(await runState(page), 'stopped');
}, { toleratedErrors: kStopNoise });

await check('the complex prelude is built in: a plot of conj(z) after including it', async (page) => {
    await open(page, `#src=${encodeURIComponent('%include "complex.zv"\n')}`);
    await plotExpression(page, 'conj(z)');
    const status = await page.$eval('#plot-status', (e) => e.textContent);
    assert.ok(status.startsWith('conj(z) over'), status);
    const i = await plotPixel(page, 0, 1);
    assert.ok(hueDistance(i.hue, 270) < 3, `hue of conj at i: ${i.hue} (${i.rgb})`);
});

await check('points where the function reports an error are grey', async (page) => {
    await open(page);
    await plotExpression(page, 'undefinedname(z)');
    const at = await plotPixel(page, 0.5, 0.5);
    assert.deepEqual(at.rgb, [128, 128, 128]);
});

await check('the wheel zooms about the pointer', async (page) => {
    await open(page);
    await plotExpression(page, 'z');
    const { box, left, top, width } = await plotPlace(page);
    await page.$eval('#plot', (e) => { delete e.dataset.view; });
    // At the centre, z = 0: zooming in keeps it there.
    await page.mouse.move(box.left + (left + width / 2) * box.scale,
                          box.top + (top + width / 2) * box.scale);
    await page.mouse.wheel({ deltaY: -100 });
    await page.waitForFunction(() => document.getElementById('plot').dataset.view, { timeout: 10000 });
    const view = (await page.$eval('#plot', (e) => e.dataset.view)).split(' ').map(Number);
    const expected = [-1.6, 1.6, -1.6, 1.6];
    view.forEach((bound, k) => assert.ok(Math.abs(bound - expected[k]) < 0.02, String(view)));
});

await check('dragging pans the plot', async (page) => {
    await open(page);
    await plotExpression(page, 'z');
    const { box, left, top, width } = await plotPlace(page);
    const at = (x, y) => [box.left + (left + x) * box.scale, box.top + (top + y) * box.scale];
    await page.$eval('#plot', (e) => { delete e.dataset.view; });
    // A tenth of the image to the right and a tenth up: the view moves 0.4 left and
    // 0.4 down.
    await page.mouse.move(...at(300, 300));
    await page.mouse.down();
    await page.mouse.move(...at(330, 285));
    await page.mouse.move(...at(360, 240));
    await page.mouse.up();
    await page.waitForFunction(() => document.getElementById('plot').dataset.view, { timeout: 10000 });
    const view = (await page.$eval('#plot', (e) => e.dataset.view)).split(' ').map(Number);
    const expected = [-2.4, 1.6, -2.4, 1.6];
    view.forEach((bound, k) => assert.ok(Math.abs(bound - expected[k]) < 0.02, String(view)));
});

await browser.close();
server.kill();
fs.rmSync(profile, { recursive: true, force: true });
if (failures) {
    console.log(`${failures} failed`);
    process.exit(1);
}
console.log('all passed');
