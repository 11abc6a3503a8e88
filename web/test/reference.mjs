// Shared by the playground's tests: what ConsoleZorvic shows for a program, split
// into the program's own output and errors (the runner frames them with an end line
// or an errors heading, which the playground shows as the state of the run instead),
// the programs of the source tree, and where the runner and the browser are.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kSourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const kEnded = '\nThe program has ended';
const kErrorsHeading = '\n****ERRORS******\n';

export function consoleReference(consoleZorvic, programPath) {
    const inputPath = programPath.replace(/\.zv$/, '.in');
    const typed = fs.existsSync(inputPath) ? fs.readFileSync(inputPath) : Buffer.alloc(0);
    // The prelude from the source tree, where the installed runner has its own.
    const env = { ...process.env, ZORVIC_PATH: path.join(kSourceDir, 'data') };
    const run = spawnSync(consoleZorvic, ['--no-wait', '--color=never', path.basename(programPath)],
                          { cwd: path.dirname(programPath), input: typed, encoding: 'utf8', env });
    let output = run.stdout;
    let errors = run.stderr;
    if (run.status === 0) {
        if (!output.endsWith(kEnded))
            throw new Error(`${programPath}: no end line in ${JSON.stringify(output)}`);
        output = output.slice(0, -kEnded.length);
    } else {
        if (!errors.startsWith(kErrorsHeading))
            throw new Error(`${programPath}: no errors heading in ${JSON.stringify(errors)}`);
        errors = errors.slice(kErrorsHeading.length);
    }
    return { output, errors, typed: typed.toString('utf8') };
}

// Every .zv file under the given folders of the source tree, sorted.
export function programFiles(sourceDir, folders) {
    const files = [];
    const walk = (dir) => {
        for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
            const full = path.join(dir, entry.name);
            if (entry.isDirectory())
                walk(full);
            else if (entry.name.endsWith('.zv'))
                files.push(full);
        }
    };
    for (const folder of folders) {
        const dir = path.join(sourceDir, folder);
        if (fs.existsSync(dir))
            walk(dir);
    }
    return files.sort();
}

export function findConsoleZorvic(sourceDir) {
    if (process.env.CONSOLE_ZORVIC)
        return path.resolve(process.env.CONSOLE_ZORVIC);
    for (const dir of ['build', 'build-web-native']) {
        const candidate = path.join(sourceDir, dir, 'console', 'ConsoleZorvic');
        if (fs.existsSync(candidate))
            return candidate;
    }
    throw new Error('ConsoleZorvic not found: set CONSOLE_ZORVIC');
}

// The browser: CHROMIUM, else the first chromium on PATH.
export function findChromium() {
    if (process.env.CHROMIUM)
        return process.env.CHROMIUM;
    for (const name of ['chromium', 'chromium-browser']) {
        const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
        if (found.status === 0)
            return found.stdout.trim();
    }
    throw new Error('no chromium on PATH: set CHROMIUM');
}

// Functions f1 to fN, each calling the one before: N nested evaluations.
export function functionChain(n) {
    const lines = ['function "f1" x+1'];
    for (let k = 2; k <= n; ++k)
        lines.push(`function "f${k}" f${k - 1}(x)+1`);
    return `${lines.join('\n')}\nprint f${n}(0) "\\n"\n`;
}
