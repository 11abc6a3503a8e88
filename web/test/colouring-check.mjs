// The editor's colouring rules, by the desktop editor's table of cases: one letter a
// character, . default, k keyword, p directive, c comment, s string, n number.
import assert from 'node:assert/strict';
import { colourLine } from '../src/colouring.js';

const kLetter = { default: '.', keyword: 'k', directive: 'p', comment: 'c', string: 's', number: 'n' };

const kCases = [
    ['empty', '', ''],
    ['keyword and number', 'print 3.5', 'kkkkk.nnn'],
    ['every keyword', 'begin call end function goto if input label operator',
     'kkkkk.kkkk.kkk.kkkkkkkk.kkkk.kk.kkkkk.kkkkk.kkkkkkkk'],
    ['more keywords', 'print procedure repeat return until', 'kkkkk.kkkkkkkkk.kkkkkk.kkkkkk.kkkkk'],
    ['exit is not coloured', 'exit', '....'],
    ['keywords match whole words', 'printx = iff', '............'],
    ['keywords match case', 'Print 1', '......n'],
    ['keyword before bracket', 'if(x)', 'kk...'],
    ['directive line', '%include "lib.zv"', 'ppppppppppppppppp'],
    ['directive after blanks', '  %include', 'pppppppppp'],
    ['percent inside a line', 'x = 1 % 2', '....n...n'],
    ['comment line', '// print 1', 'cccccccccc'],
    ['comment after code', 'x = 1 // one', '....n.cccccc'],
    ['string', 'print "a,b"', 'kkkkk.sssss'],
    ['comment marker inside string', 'print "//" // c', 'kkkkk.ssss.cccc'],
    ['string without closing quote', 'print "abc', 'kkkkk.ssss'],
    ['string then number', '"a"2', 'sssn'],
    ['number forms', '1.2.3 .5 1e3 2e', 'nnnnn.nn.nnn.n.'],
    ['exponent with sign', '1e-3+1E+2', 'nnnn.nnnn'],
    ['digits inside names', 'x2 = 2x', '.....n.'],
    ['tab ends no word', 'label\t"a"', '......sss'],
    ['blank ends a word', 'label "a"', 'kkkkk.sss'],
    ['a letter beyond ASCII in a name', '\u00e9print 1', '.......n'],
    ['a letter beyond ASCII in a string', 'print "\u00e9" 1', 'kkkkk.sss.n'],
];

let failures = 0;
for (const [name, line, mask] of kCases) {
    try {
        const runs = colourLine(line);
        assert.equal(runs.map((r) => kLetter[r.style].repeat(r.length)).join(''), mask);
        // The runs cover the line in order, and neighbours differ in style.
        runs.forEach((run, k) => {
            assert.equal(run.start, k ? runs[k - 1].start + runs[k - 1].length : 0);
            if (k)
                assert.notEqual(run.style, runs[k - 1].style);
        });
        console.log(`ok   colouring: ${name}`);
    } catch (error) {
        failures++;
        console.log(`FAIL colouring: ${name}\n${error.message}`);
    }
}
if (failures) {
    console.log(`${failures} failed`);
    process.exit(1);
}
