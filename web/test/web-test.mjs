// The playground in a real browser: node web-test.mjs SITE_DIR NATIVE_BUILD_DIR.
// Serves the site on 127.0.0.1, drives Debian's chromium with puppeteer-core
// through window.q7 and the page's controls, and holds the results against
// the native q7c and dosrun of NATIVE_BUILD_DIR. Prints "N passed, N failed".
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import puppeteer from "puppeteer-core";

import { serve } from "./serve.mjs";

const [siteDir, nativeDir] = process.argv.slice(2).map((p) => p && resolve(p));
if (!nativeDir) {
  console.error("usage: web-test.mjs SITE_DIR NATIVE_BUILD_DIR");
  process.exit(2);
}
const root = resolve(new URL("../..", import.meta.url).pathname);
const examplesDir = join(root, "examples");
const programsDir = join(root, "tests", "programs");
const scratch = mkdtempSync(join(tmpdir(), "q7-web-test-"));

// The native tools' view of a source: q7c's image, reports, listing and
// map, and dosrun's run.
function q7c(name, source) {
  writeFileSync(join(scratch, name), source);
  const stem = name.replace(/\.q7$/, "");
  for (const old of [".com", ".lst", ".map"]) rmSync(join(scratch, stem + old), { force: true });
  const done = spawnSync(join(nativeDir, "bin", "q7c"),
    [name, "-L", join(nativeDir, "lib"), "-l", `${stem}.lst`, "--map", `${stem}.map`], { cwd: scratch });
  const made = (ext) => (done.status === 0 ? readFileSync(join(scratch, stem + ext)) : null);
  return { ok: done.status === 0, image: made(".com"), listing: String(made(".lst")), map: String(made(".map")),
           reports: String(done.stderr) };
}

function dosrun(image, input, args = []) {
  const file = join(scratch, "PROGRAM.COM");
  writeFileSync(file, image);
  const done = spawnSync(join(nativeDir, "bin", "dosrun"), [...args, file], { input, cwd: scratch });
  return { stdout: done.stdout.toString("latin1"), stderr: done.stderr.toString("latin1"), status: done.status };
}

// The classic driver as each build has it: run beside q7x86.cfg in a
// folder of its own, natively and as the web build's node tool.
function classicRun(command, folder, source) {
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "q7x86.cfg"), `library\n${join(nativeDir, "lib")}\n`);
  writeFileSync(join(folder, "prog.q7"), source);
  const done = spawnSync(command[0], [...command.slice(1), "prog"], { cwd: folder });
  const target = join(folder, "prog.COM");
  let mode = null;
  try {
    mode = (statSync(target).mode & 0o777).toString(8);
  } catch {}
  return { stdout: String(done.stdout), status: done.status, mode };
}

const results = [];
async function check(name, body) {
  try {
    await body();
    results.push(true);
    console.log(`ok - ${name}`);
  } catch (error) {
    results.push(false);
    console.log(`FAIL - ${name}: ${error.message}`);
  }
}

function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual), e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: got ${a.slice(0, 300)}, expected ${e.slice(0, 300)}`);
}

const examples = readdirSync(examplesDir).filter((f) => f.endsWith(".q7")).sort();
const readExample = (name) => readFileSync(join(examplesDir, name), "utf8");
const FILES = `MODULE files
USE std;
VAR h, n, buf[32];
SUB main
  @h := fcreate 'NOTE.TXT';
  putn(fwrite(h, 'kept on the drive', 17)); newline;
  fclose h;
  @h := fopen 'note.txt';
  @n := fread(h, @buf, 32);
  fclose h;
  putn n; newline;
  pokeb(@buf + n, 0);
  puts @buf; newline;
RET
END
`;
const ENDLESS = "MODULE endless\nUSE std;\nVAR n;\nSUB main\n  DO @n := n + 1; LOOP\nRET\nEND\n";

await check("the web build's compiler prints run's memory report and writes run's file modes", async () => {
  const webRun = ["node", join(siteDir, "..", "bin", "run.js")];
  const cases = [readExample("hello.q7"), readExample("sieve.q7"), "MODULE broken\nSUB main\n  nothing;\nRET\nEND\n"];
  for (const [i, source] of cases.entries()) {
    const native = classicRun([join(nativeDir, "bin", "run")], join(scratch, `native${i}`), source);
    const web = classicRun(webRun, join(scratch, `web${i}`), source);
    expectEqual(web, native, "run's output, status and target mode");
  }
});

const server = await serve(siteDir);
const browser = await puppeteer.launch({
  executablePath: "/usr/bin/chromium",
  // Chromium's sandbox refuses to start as root.
  args: ["--disable-gpu", ...(process.getuid() === 0 ? ["--no-sandbox"] : [])],
});

try {
  const page = await browser.newPage();
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.message));
  await page.goto(server.url);
  await page.waitForFunction(() => window.q7 !== undefined);
  await page.evaluate(() => window.q7.ready);

  const compileInPage = (source, name) =>
    page.evaluate((source, name) => {
      const r = window.q7.compile(source, name);
      return { ...r, image: Array.from(r.image) };
    }, source, name);
  const runInPage = (image, input, options = {}) =>
    page.evaluate((image, input, options) => window.q7.run(new Uint8Array(image), input, options), image, input, options);

  for (const example of examples) {
    await check(`${example}: the page's image is q7c's, byte for byte`, async () => {
      const native = q7c(example, readExample(example));
      const web = await compileInPage(readExample(example), example);
      expectEqual(web.ok, true, "compiled");
      expectEqual(web.diagnostics, [], "diagnostics");
      expectEqual(Buffer.from(web.image).equals(native.image), true, "image equals q7c's");
    });
  }

  // Programs that read their input (the test cases' inputs), and one that
  // writes a file of its drive and reads it back.
  const runs = [
    { name: "reverse.q7", source: readExample("reverse.q7"), input: readFileSync(join(programsDir, "reverse.in"), "utf8") },
    { name: "wc.q7", source: readExample("wc.q7"), input: readFileSync(join(programsDir, "wc.in"), "utf8") },
    { name: "files.q7", source: FILES, input: "" },
  ];
  for (const { name, source, input } of runs) {
    await check(`${name}: output and status are dosrun's`, async () => {
      const web = await compileInPage(source, name);
      expectEqual(web.diagnostics, [], "diagnostics");
      const run = await runInPage(web.image, input, { name: name.replace(".q7", ".COM").toUpperCase() });
      const native = dosrun(Buffer.from(web.image), input);
      expectEqual([run.stdout, run.stderr, run.status], [native.stdout, native.stderr, native.status], "run");
    });
  }

  await check("a runaway loop ends at the instruction limit as in dosrun", async () => {
    const web = await compileInPage(ENDLESS, "endless.q7");
    expectEqual(web.diagnostics, [], "diagnostics");
    const run = await runInPage(web.image, "", { limit: 200000 });
    const native = dosrun(Buffer.from(web.image), "", ["-l", "200000"]);
    expectEqual([run.stderr, run.status, run.exited], [native.stderr, native.status, false], "limit stop");
    expectEqual(native.status, 245, "dosrun's limit status");
  });

  await check("errors and warnings: q7c's lines and columns, in the API and in #diagnostics", async () => {
    const cases = [
      "MODULE bad\nSUB main\n  undefinedname;\nRET\nEND\n",
      "MODULE warn\nVAR x;\nSUB main\n  @x := 99999;\nRET\nEND\n",
    ];
    for (const source of cases) {
      const native = q7c("bad.q7", source);
      const web = await compileInPage(source, "bad.q7");
      const reported = web.diagnostics.map((d) => `bad.q7:${d.line}:${d.column}: ${d.severity}: ${d.message}`);
      const nativeHeads = native.reports.split("\n").filter((l) => /^[^ ].*:\d+:\d+: (error|warning): /.test(l));
      expectEqual(reported, nativeHeads, "report lines");
      expectEqual(web.ok, native.ok, "success");
      await page.evaluate((source) => window.q7.setSource(source, "bad.q7"), source);
      await page.waitForFunction(
        (n) => document.querySelectorAll("#diagnostics li").length === n && document.querySelector(".cm-lintRange"),
        { timeout: 5000 }, reported.length);
      const shown = await page.$$eval("#diagnostics li", (items) => items.map((i) => i.textContent));
      expectEqual(shown, reported, "#diagnostics");
    }
  });

  await check("an example from the menu, with its sample input, runs through the controls as in dosrun", async () => {
    await page.select("#examples", "wc.q7");
    // An input box gives its lines ending in LF alone.
    const input = readFileSync(join(programsDir, "wc.in"), "utf8").replace(/\r\n?/g, "\n");
    expectEqual(await page.evaluate(() => window.q7.getSource()), readExample("wc.q7"), "source");
    expectEqual(await page.$eval("#stdin", (e) => e.value), input, "#stdin");
    await page.waitForFunction(() => !document.querySelector("#run").disabled);
    await page.click("#run");
    await page.waitForFunction(() => /^exit status/.test(document.querySelector("#status").textContent));
    const shown = await page.$eval("#output", (e) => e.textContent);
    const native = dosrun(q7c("wc.q7", readExample("wc.q7")).image, input);
    expectEqual(shown, Buffer.from(native.stdout, "latin1").toString("utf8"), "#output");
  });

  await check("input from #stdin, and Stop ends an endless run at once", async () => {
    await page.evaluate((source) => window.q7.setSource(source, "reverse.q7"), readExample("reverse.q7"));
    await page.$eval("#stdin", (e) => { e.value = "stressed\nlevel\n"; });
    await page.waitForFunction(() => !document.querySelector("#run").disabled);
    await page.click("#run");
    await page.waitForFunction(() => document.querySelector("#status").textContent === "exit status 0");
    expectEqual(await page.$eval("#output", (e) => e.textContent), "desserts\r\nlevel\r\n", "#output");

    await page.evaluate((source) => window.q7.setSource(source, "endless.q7"), ENDLESS);
    await page.waitForFunction(() => !document.querySelector("#run").disabled);
    await page.click("#run");
    await page.waitForFunction(() => !document.querySelector("#stop").disabled);
    await page.click("#stop");
    await page.waitForFunction(() => document.querySelector("#status").textContent === "stopped", { timeout: 2000 });
    // The worker was replaced: the next run works.
    const web = await compileInPage(readExample("hello.q7"), "hello.q7");
    const run = await runInPage(web.image, "");
    expectEqual(run.status, 0, "status of the run after the stop");
  });

  await check("the address keeps the program: a link reopens it", async () => {
    const source = "MODULE linked\nUSE std;\nSUB main\n  puts 'kept in the link';\nRET\nEND\n";
    await page.evaluate((source) => window.q7.setSource(source, "linked.q7"), source);
    const other = await browser.newPage();
    await other.goto(page.url());
    await other.waitForFunction(() => window.q7 !== undefined);
    expectEqual(await other.evaluate(() => window.q7.getSource()), source, "reopened source");
    await other.close();
  });

  await check("the download is the compiled image, the listing and the map are shown", async () => {
    await page.evaluate((source) => window.q7.setSource(source, "hello.q7"), readExample("hello.q7"));
    await page.waitForFunction(() => document.querySelector("#download").download === "hello.com");
    const downloaded = await page.$eval("#download", async (a) => Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer())));
    const native = q7c("hello.q7", readExample("hello.q7"));
    expectEqual(Buffer.from(downloaded).equals(native.image), true, "download equals q7c's image");
    const listing = await page.$eval("#listing", (e) => e.textContent);
    const map = await page.$eval("#map", (e) => e.textContent);
    expectEqual([listing, map], [native.listing, native.map], "listing and map");
  });

  await check("no script errors on the page", async () => expectEqual(pageErrors, [], "page errors"));
} finally {
  await browser.close();
  await server.close();
  rmSync(scratch, { recursive: true, force: true });
}

const passed = results.filter(Boolean).length;
console.log(`${passed} passed, ${results.length - passed} failed`);
process.exit(passed === results.length ? 0 : 1);
