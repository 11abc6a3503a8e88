// The playground page: the editor, Run and Stop, the input, output and error panes,
// the examples menu, links that carry a program, and the plot.
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands';
import { bracketMatching } from '@codemirror/language';
import { highlightSelectionMatches, search, searchKeymap } from '@codemirror/search';
import { EditorState, StateEffect, StateField } from '@codemirror/state';
import {
    Decoration, EditorView, drawSelection, highlightActiveLine, highlightActiveLineGutter,
    keymap, lineNumbers,
} from '@codemirror/view';
import examples from 'zorvic:examples';
import { EngineClient } from './engine-client.js';
import { kImageSize, PlotView } from './plot.js';
import { linkFor, readFragment } from './share.js';
import { zorvic } from './zorvic-language.js';

const kWelcome = `// Welcome to Zorvic. Run with Ctrl+Enter, then plot f below.
function "f" (x*x - 1)/(x*x + 1)
print "f(2) = " f(2) "\\n"
`;

const $ = (id) => document.getElementById(id);

// ---- The editor and the line of the first error ------------------------------

const setErrorLine = StateEffect.define();
const errorLine = StateField.define({
    create: () => Decoration.none,
    update(marks, transaction) {
        marks = marks.map(transaction.changes);
        for (const effect of transaction.effects) {
            if (effect.is(setErrorLine)) {
                const line = effect.value;
                marks = line === null ? Decoration.none
                    : Decoration.set([Decoration.line({ class: 'cm-errorLine' }).range(line)]);
            }
        }
        return marks;
    },
    provide: (field) => EditorView.decorations.from(field),
});

const editor = new EditorView({
    parent: $('editor'),
    state: EditorState.create({
        doc: kWelcome,
        extensions: [
            lineNumbers(), highlightActiveLineGutter(), history(), drawSelection(),
            bracketMatching(), highlightActiveLine(), highlightSelectionMatches(), search(),
            errorLine, zorvic(),
            keymap.of([
                { key: 'Mod-Enter', run: () => { runProgram(); return true; } },
                ...defaultKeymap, ...historyKeymap, ...searchKeymap, indentWithTab,
            ]),
        ],
    }),
});

const program = () => editor.state.doc.toString();

function setProgram(text) {
    editor.dispatch({
        changes: { from: 0, to: editor.state.doc.length, insert: text },
        effects: setErrorLine.of(null),
    });
    updateFunctionList();
}

// Marks the first line an error report names (the include errors name line -1).
function markFirstError(errors) {
    const match = /^Line (\d+):/m.exec(errors);
    const number = match ? Number(match[1]) : 0;
    if (number < 1 || number > editor.state.doc.lines) {
        editor.dispatch({ effects: setErrorLine.of(null) });
        return;
    }
    const line = editor.state.doc.line(number);
    editor.dispatch({ effects: [setErrorLine.of(line.from), EditorView.scrollIntoView(line.from)] });
}

// ---- Running -------------------------------------------------------------------

const engine = new EngineClient('zorvic_engine.wasm', 'worker.js');

function setStatus(state, text) {
    const status = $('status');
    status.dataset.state = state;
    status.textContent = text;
    $('stop').disabled = state !== 'running' && state !== 'plotting';
}

async function runProgram() {
    editor.dispatch({ effects: setErrorLine.of(null) });
    $('output').textContent = '';
    $('errors').textContent = '';
    setStatus('running', 'Running…');
    try {
        const result = await engine.request({
            type: 'run', program: program(), input: $('input').value,
        });
        $('output').textContent = result.output;
        $('errors').textContent = result.errors;
        if (result.failed) {
            markFirstError(result.errors);
            setStatus('failed', 'The program reported errors');
        } else {
            setStatus('ended', 'The program has ended');
        }
    } catch (error) {
        if (error.stopped)
            return;
        $('errors').textContent = `The engine failed: ${error.message}\n`;
        setStatus('failed', `The engine failed: ${error.message}`);
    }
}

function stop() {
    if (!engine.busy)
        return;
    engine.stop();
    setStatus('stopped', 'Stopped');
    plotQueued = null;
}

// ---- Examples and links --------------------------------------------------------

function fillExamples() {
    const menu = $('examples');
    for (const example of examples) {
        const option = document.createElement('option');
        option.value = example.name;
        option.textContent = example.name;
        menu.append(option);
    }
    menu.addEventListener('change', () => {
        const example = examples.find((e) => e.name === menu.value);
        if (example)
            setProgram(example.text);
        menu.value = '';
    });
}

async function copyLink() {
    const link = await linkFor(program(), location.href);
    $('link').value = link;
    $('link').hidden = false;
    $('link').select();
    window.history.replaceState(null, '', link);
    try {
        await navigator.clipboard.writeText(link);
        setStatus($('status').dataset.state, 'Link copied');
    } catch {
        setStatus($('status').dataset.state, 'Copy the link from the box');
    }
}

async function openFragment() {
    if (!location.hash || location.hash === '#')
        return;
    try {
        const fragment = await readFragment(location.hash);
        if (fragment.program !== null)
            setProgram(fragment.program);
        if (fragment.run)
            runProgram();
    } catch (error) {
        setStatus('failed', `The link holds no readable program (${error.message})`);
    }
}

// ---- The plot ------------------------------------------------------------------

const kDefaultView = { reMin: -2, reMax: 2, imMin: -2, imMax: 2 };
let plotQueued = null;

// The functions the program defines, in order, for the plot's menu.
function definedFunctions(text) {
    const names = [];
    for (const match of text.matchAll(/^[ \t]*function[ \t]+"([^"]+)"/gm))
        if (!names.includes(match[1]))
            names.push(match[1]);
    return names;
}

function updateFunctionList() {
    const menu = $('plot-function');
    const chosen = menu.value;
    menu.replaceChildren(new Option('an expression of z', ''));
    for (const name of definedFunctions(program()))
        menu.append(new Option(name, name));
    menu.value = [...menu.options].some((o) => o.value === chosen) ? chosen : '';
}

function readView() {
    const view = {};
    for (const key of Object.keys(kDefaultView)) {
        const value = Number($(`plot-${key}`).value);
        view[key] = Number.isFinite(value) ? value : kDefaultView[key];
    }
    if (!(view.reMin < view.reMax) || !(view.imMin < view.imMax))
        return null;
    return view;
}

function writeView(view) {
    for (const key of Object.keys(view))
        $(`plot-${key}`).value = String(Number(view[key].toPrecision(8)));
}

async function plot() {
    const view = readView();
    if (!view) {
        $('plot-status').textContent = 'The rectangle needs its lower bounds below the upper ones';
        return;
    }
    const expression = $('plot-expression').value.trim() || 'z';
    const message = {
        type: 'plot', program: program(), input: $('input').value, expression, view,
        width: kImageSize, height: kImageSize,
    };
    if (engine.busy) {
        // Zooming and panning ask faster than plots come: only the last request waits.
        plotQueued = message;
        return;
    }
    $('plot-status').textContent = 'Plotting…';
    setStatus('plotting', 'Plotting…');
    try {
        const result = await engine.request(message);
        plotView.show(result);
        $('plot-status').textContent = result.errors
            ? `The program reported errors: ${result.errors.split('\n')[0]}`
            : `${expression} over ${result.width} x ${result.height} points in ` +
              `${Math.round(result.milliseconds)} ms`;
        setStatus('ended', 'Plotted');
    } catch (error) {
        $('plot-status').textContent =
            error.stopped ? 'Stopped' : `The engine failed: ${error.message}`;
        if (!error.stopped)
            setStatus('failed', `The engine failed: ${error.message}`);
    }
    if (plotQueued) {
        const next = plotQueued;
        plotQueued = null;
        writeView(next.view);
        plot();
    }
}

const plotView = new PlotView($('plot'), $('plot-readout'), (view) => {
    writeView(view);
    plot();
});

// ---- Wiring --------------------------------------------------------------------

$('run').addEventListener('click', runProgram);
$('stop').addEventListener('click', stop);
$('copy-link').addEventListener('click', copyLink);
$('plot-button').addEventListener('click', plot);
$('plot-reset').addEventListener('click', () => { writeView(kDefaultView); plot(); });
$('plot-png').addEventListener('click', () => plotView.downloadPng('zorvic-plot.png'));
$('plot-function').addEventListener('change', () => {
    const name = $('plot-function').value;
    if (name)
        $('plot-expression').value = `${name}(z)`;
});
$('plot-expression').addEventListener('keydown', (e) => { if (e.key === 'Enter') plot(); });
document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && engine.busy)
        stop();
});
editor.dom.addEventListener('focusout', updateFunctionList);
window.addEventListener('hashchange', openFragment);

fillExamples();
writeView(kDefaultView);
updateFunctionList();
setStatus('idle', 'Ready');
openFragment();
