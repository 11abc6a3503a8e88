// Bundles the playground into the output folder: the page and its worker with
// esbuild, the programs of examples/ built in, the page's static files beside them.
//   node web/build.mjs OUT_DIR
import * as esbuild from 'esbuild';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const webDir = path.dirname(fileURLToPath(import.meta.url));
const examplesDir = path.join(webDir, '..', 'examples');
const outDir = path.resolve(process.argv[2] ?? path.join(webDir, '..', 'build', 'web'));

const examplesPlugin = {
    name: 'zorvic-examples',
    setup(build) {
        build.onResolve({ filter: /^zorvic:examples$/ },
                        () => ({ path: examplesDir, namespace: 'examples' }));
        build.onLoad({ filter: /.*/, namespace: 'examples' }, () => {
            const examples = fs.readdirSync(examplesDir).filter((f) => f.endsWith('.zv')).sort()
                .map((f) => ({
                    name: f.slice(0, -3),
                    text: fs.readFileSync(path.join(examplesDir, f), 'utf8'),
                }));
            return { contents: JSON.stringify(examples), loader: 'json', watchDirs: [examplesDir] };
        });
    },
};

fs.mkdirSync(outDir, { recursive: true });
await esbuild.build({
    entryPoints: {
        main: path.join(webDir, 'src', 'main.js'),
        worker: path.join(webDir, 'src', 'worker.js'),
    },
    bundle: true,
    format: 'iife',
    target: ['chrome103', 'firefox113'],
    minify: true,
    sourcemap: true,
    outdir: outDir,
    plugins: [examplesPlugin],
    logLevel: 'warning',
});
for (const file of ['index.html', 'style.css'])
    fs.copyFileSync(path.join(webDir, file), path.join(outDir, file));
