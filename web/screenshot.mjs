// Takes the README's picture of the playground: the welcome program run and its
// function plotted, with the pointer over the plot.
//   node web/screenshot.mjs URL OUT.png   (URL: where scripts/serve-web.sh serves)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { findChromium } from './test/reference.mjs';

const [url, out] = process.argv.slice(2);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvic-shot-'));
const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir: profile,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync',
           ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});
const page = await browser.newPage();
await page.setViewport({ width: 1100, height: 900 });
await page.goto(`${url}#run`);
await page.waitForFunction(() => document.getElementById('status').dataset.state === 'ended');
await page.click('.cm-content'); // the plot's menu learns the program's functions
await page.select('#plot-function', 'f');
await page.click('#plot-button');
await page.waitForFunction(() => document.getElementById('plot').dataset.view);
const box = await page.$eval('#plot', (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.left, y: r.top, scale: r.width / e.width };
});
await page.mouse.move(box.x + 480 * box.scale, box.y + 212 * box.scale);
await page.evaluate(() => window.scrollTo(0, 0));
await page.screenshot({ path: out, fullPage: true });
await browser.close();
fs.rmSync(profile, { recursive: true, force: true });
