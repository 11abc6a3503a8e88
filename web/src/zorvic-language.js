// The Zorvic language for CodeMirror: a stream tokenizer over the colouring rules, and
// the desktop editor's look for each style.
import { HighlightStyle, StreamLanguage, syntaxHighlighting } from '@codemirror/language';
import { tags } from '@lezer/highlight';
import { colourLine } from './colouring.js';

const kTokenOf = {
    default: null,
    keyword: 'keyword',
    directive: 'meta',
    comment: 'comment',
    string: 'string',
    number: 'number',
};

// The tokenizer is asked for one token at a time; the runs of the line are made once.
let lastLine = null;
let lastRuns = [];

const zorvicStream = StreamLanguage.define({
    name: 'zorvic',
    token(stream) {
        if (stream.string !== lastLine) {
            lastLine = stream.string;
            lastRuns = colourLine(lastLine);
        }
        const run = lastRuns.find((r) => stream.pos >= r.start && stream.pos < r.start + r.length);
        if (!run) {
            stream.skipToEnd();
            return null;
        }
        stream.pos = run.start + run.length;
        return kTokenOf[run.style];
    },
    languageData: { commentTokens: { line: '//' } },
});

const zorvicHighlight = HighlightStyle.define([
    { tag: tags.keyword, fontWeight: 'bold', color: '#000000' },
    { tag: tags.meta, color: '#008000' },
    { tag: tags.comment, color: '#808080', fontStyle: 'italic' },
    { tag: tags.string, color: '#0000ff', fontStyle: 'italic' },
    { tag: tags.number, color: '#000080' },
]);

export function zorvic() {
    return [zorvicStream, syntaxHighlighting(zorvicHighlight)];
}
