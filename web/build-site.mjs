// Assembles the playground: node build-site.mjs SITE_DIR MODULE_DIR EXAMPLES_DIR [INPUTS_DIR].
// The page's script is bundled with the editor (esbuild), the examples of
// EXAMPLES_DIR become its menu, each with NAME.in of INPUTS_DIR as its
// input where there is one, and the compiled modules are copied beside.
import { build } from "esbuild";
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const [site, modules, examplesDir, inputsDir] = process.argv.slice(2);
if (!examplesDir) {
  console.error("usage: build-site.mjs SITE_DIR MODULE_DIR EXAMPLES_DIR [INPUTS_DIR]");
  process.exit(2);
}
const page = join(dirname(fileURLToPath(import.meta.url)), "page");

const examples = readdirSync(examplesDir)
  .filter((name) => name.endsWith(".q7"))
  .sort()
  .map((name) => {
    const input = inputsDir && join(inputsDir, name.replace(/\.q7$/, ".in"));
    return {
      name,
      source: readFileSync(join(examplesDir, name), "utf8"),
      input: input && existsSync(input) ? readFileSync(input, "utf8") : "",
    };
  });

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
