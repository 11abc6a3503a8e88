// Colouring rules of the code editor, the same as the desktop editor's: one line in,
// style runs out. Only a blank ends a word, as in the language's lexer, so
// "print<TAB>x" is one name and is not drawn as a keyword.

export const kKeywords = new Set([
    'begin', 'call', 'end', 'function', 'goto', 'if', 'input',
    'label', 'operator', 'print', 'procedure', 'repeat', 'return', 'until',
]);

const kOperatorChars = ',=<>&|%+-*/#_^~\\!()[]';

const isDigit = (c) => c >= '0' && c <= '9';
const isWhiteSpace = (c) => ' \t\n\v\f\r'.includes(c);
const isOperatorChar = (c) => kOperatorChars.includes(c);
const startsWord = (c) =>
    !isWhiteSpace(c) && !isOperatorChar(c) && !isDigit(c) && c !== '.' && c !== '"';
const continuesWord = (c) => c !== ' ' && !isOperatorChar(c) && c !== '"';

// A number as a stream extraction reads it: digits, a fraction, an exponent.
function numberEnd(line, at) {
    let i = at;
    while (i < line.length && isDigit(line[i]))
        ++i;
    if (i < line.length && line[i] === '.') {
        ++i;
        while (i < line.length && isDigit(line[i]))
            ++i;
    }
    if (i < line.length && (line[i] === 'e' || line[i] === 'E')) {
        let j = i + 1;
        if (j < line.length && (line[j] === '+' || line[j] === '-'))
            ++j;
        if (j < line.length && isDigit(line[j])) {
            while (j < line.length && isDigit(line[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// Runs { start, length, style } covering the line without gaps; style is one of
// 'default', 'keyword', 'directive', 'comment', 'string', 'number'. Neighbouring runs
// differ in style.
export function colourLine(line) {
    const runs = [];
    const add = (style, length) => {
        if (length === 0)
            return;
        const last = runs[runs.length - 1];
        if (last && last.style === style)
            last.length += length;
        else
            runs.push({ start: last ? last.start + last.length : 0, length, style });
    };
    const n = line.length;
    const first = line.search(/[^ \t]/);
    if (first >= 0 && line[first] === '%') {
        add('directive', n);
        return runs;
    }
    let i = 0;
    while (i < n) {
        const c = line[i];
        if (c === '/' && line[i + 1] === '/') {
            add('comment', n - i);
            break;
        }
        let end = i + 1;
        let style = 'default';
        if (c === '"') {
            const close = line.indexOf('"', i + 1);
            end = close < 0 ? n : close + 1;
            style = 'string';
        } else if (isDigit(c) || (c === '.' && i + 1 < n && isDigit(line[i + 1]))) {
            end = numberEnd(line, i);
            style = 'number';
        } else if (startsWord(c)) {
            while (end < n && continuesWord(line[end]))
                ++end;
            if (kKeywords.has(line.slice(i, end)))
                style = 'keyword';
        }
        add(style, end - i);
        i = end;
    }
    return runs;
}
