// Assembles the playground: node build-site.mjs SITE_DIR MODULE_DIR EXAMPLES_DIR.
// The page's script is bundled with the editor (esbuild), the examples of
// EXAMPLES_DIR become its menu, and the compiled modules are copied beside.
import { build } from "esbuild";
import { copyFileSync, mkdirSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const [site, modules, examplesDir] = process.argv.slice(2);
if (!examplesDir) {
  console.error("usage: build-site.mjs SITE_DIR MODULE_DIR EXAMPLES_DIR");
  process.exit(2);
}
const page = join(dirname(fileURLToPath(import.meta.url)), "page");

const examples = readdirSync(examplesDir)
  .filter((name) => name.endsWith(".q7"))
  .sort()
  .map((name) => ({ name, source: readFileSync(join(examplesDir, name), "latin1") }));

// The menu's examples, as the module the page imports for them.
const examplesModule = {
  name: "examples",
  setup(b) {
    b.onResolve({ filter: /^\.\/examples\.js$/ }, () => ({ path: "examples", namespace: "examples" }));
    b.onLoad({ filter: /.*/, namespace: "examples" }, () => ({
      contents: "export default " + JSON.stringify(examples),
      loader: "js",
    }));
  },
};

mkdirSync(site, { recursive: true });
await build({
  entryPoints: [join(page, "main.js")],
  bundle: true,
  minify: true,
  format: "iife",
  target: "es2020",
  outfile: join(site, "main.js"),
  plugins: [examplesModule],
  logLevel: "warning",
});
for (const file of ["index.html", "style.css", "worker.js"]) copyFileSync(join(page, file), join(site, file));
for (const file of ["compiler.js", "compiler.wasm", "runner.js", "runner.wasm"]) {
  copyFileSync(join(modules, file), join(site, file));
}
