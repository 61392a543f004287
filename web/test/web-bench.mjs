// The playground's size and its time to the first compile:
// node web-bench.mjs SITE_DIR [LOADS]. Opens the page LOADS times (default
// 7) in a fresh browser context each, so nothing comes from a cache, and
// prints the median time from the page's opening until its compiler is
// ready and until the first compile of the example it shows has finished.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, resolve } from "node:path";
import { gzipSync } from "node:zlib";
import puppeteer from "puppeteer-core";

import { serve } from "./serve.mjs";

const site = resolve(process.argv[2] || "");
const loads = Number(process.argv[3] || 7);

const files = readdirSync(site).filter((f) => statSync(join(site, f)).isFile()).sort();
let total = 0, compressed = 0;
console.log("file              bytes   gzip -9");
for (const file of files) {
  const bytes = readFileSync(join(site, file));
  const zipped = gzipSync(bytes, { level: 9 }).length;
  total += bytes.length;
  compressed += zipped;
  console.log(`${file.padEnd(14)} ${String(bytes.length).padStart(8)}  ${String(zipped).padStart(8)}`);
}
console.log(`${"site".padEnd(14)} ${String(total).padStart(8)}  ${String(compressed).padStart(8)}`);

const server = await serve(site);
const browser = await puppeteer.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--disable-gpu", ...(process.getuid() === 0 ? ["--no-sandbox"] : [])],
});
const ready = [], first = [];
try {
  for (let i = 0; i < loads; i++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.q7?.timing.firstCompile !== undefined);
    const timing = await page.evaluate(() => window.q7.timing);
    ready.push(timing.ready);
    first.push(timing.firstCompile);
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(`compiler ready     ${median(ready).toFixed(0)} ms (median of ${loads} loads)`);
console.log(`first compile done ${median(first).toFixed(0)} ms (median of ${loads} loads)`);
