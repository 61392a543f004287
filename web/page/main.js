// The page: the editor, the controls and window.q7. Every change of the
// source is compiled at once (it takes milliseconds): its reports are
// marked in the editor and listed in #diagnostics, the listing and the map
// follow, and the source goes into the address, so a link reopens it.
import { defaultKeymap, history, historyKeymap, indentWithTab } from "@codemirror/commands";
import { defaultHighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { lintGutter, setDiagnostics } from "@codemirror/lint";
import { EditorState } from "@codemirror/state";
import { EditorView, highlightActiveLine, keymap, lineNumbers } from "@codemirror/view";

import { createQ7 } from "./api.js";
import examples from "./examples.js";
import { q7Language } from "./q7-language.js";
import { readAddress, writeAddress } from "./address.js";

const $ = (id) => document.getElementById(id);
const DEFAULT_NAME = "program.q7";

let sourceName = DEFAULT_NAME;

const view = new EditorView({
  parent: $("editor"),
  state: EditorState.create({
    extensions: [
      lineNumbers(),
      history(),
      highlightActiveLine(),
      lintGutter(),
      q7Language,
      syntaxHighlighting(defaultHighlightStyle),
      keymap.of([...defaultKeymap, ...historyKeymap, indentWithTab]),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) sourceChanged();
      }),
    ],
  }),
});

function getSource() {
  return view.state.doc.toString();
}

function setSource(text, name = sourceName) {
  sourceName = name;
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: String(text) } });
  sourceChanged();
}

const q7 = createQ7({ getSource, setSource });
window.q7 = q7;

// A report's line and column (1-based, in bytes of the line) as a place in
// the editor; a report without a place marks the first line.
function placeOf(doc, d) {
  const line = doc.line(Math.min(Math.max(d.line, 1), doc.lines));
  const from = Math.min(line.from + Math.max(d.column - 1, 0), line.to);
  return { from, to: Math.min(from + 1, line.to) };
}

function showDiagnostics(result) {
  const doc = view.state.doc;
  view.dispatch(
    setDiagnostics(
      view.state,
      result.diagnostics.map((d) => ({ ...placeOf(doc, d), severity: d.severity, message: d.message })),
    ),
  );
  const list = $("diagnostics");
  list.replaceChildren(
    ...result.diagnostics.map((d) => {
      const item = document.createElement("li");
      item.className = d.severity;
      item.textContent = `${sourceName}:${d.line}:${d.column}: ${d.severity}: ${d.message}`;
      item.onclick = () => {
        view.dispatch({ selection: { anchor: placeOf(doc, d).from }, scrollIntoView: true });
        view.focus();
      };
      return item;
    }),
  );
}

function showImage(result) {
  const link = $("download");
  if (link.href) URL.revokeObjectURL(link.href);
  if (!result.ok) {
    link.removeAttribute("href");
    return;
  }
  link.href = URL.createObjectURL(new Blob([result.image], { type: "application/octet-stream" }));
  link.download = sourceName.replace(/\.q7$/i, "") + (result.kind === "lib" ? ".lib" : ".com");
  link.textContent = `Download ${link.download}`;
  $("listing").textContent = result.listing;
  $("map").textContent = result.map;
}

function compileNow() {
  const result = q7.compile(getSource(), sourceName);
  // Milliseconds since the page was opened, for make web-bench.
  q7.timing.firstCompile ??= performance.now();
  showDiagnostics(result);
  showImage(result);
  $("run").disabled = !result.ok;
  return result;
}

let pending = null;
function sourceChanged() {
  writeAddress(sourceName, getSource());
  clearTimeout(pending);
  // While typing, a compile waits for a pause; the first one does not wait.
  const pause = q7.timing.firstCompile === undefined ? 0 : 150;
  pending = setTimeout(() => q7.ready.then(compileNow), pause);
}

async function runNow() {
  const result = compileNow();
  if (!result.ok) return;
  $("output").textContent = "";
  $("status").textContent = "running";
  $("stop").disabled = false;
  // Shown as UTF-8, as a terminal of today shows it; run() keeps the bytes.
  const decoder = new TextDecoder();
  const run = await q7.run(result.image, $("stdin").value, {
    name: sourceName.replace(/\.q7$/i, "").toUpperCase() + ".COM",
    onOutput: (stream, bytes) => $("output").append(decoder.decode(bytes, { stream: true })),
  });
  $("stop").disabled = true;
  $("status").textContent = run.stopped ? "stopped" : `exit status ${run.status}`;
}

function chooseReport(name) {
  for (const button of document.querySelectorAll("#reports nav button")) {
    button.classList.toggle("chosen", button.dataset.report === name);
    $(button.dataset.report).hidden = button.dataset.report !== name;
  }
}

function fillExamples() {
  const menu = $("examples");
  for (const example of examples) {
    const option = document.createElement("option");
    option.value = example.name;
    option.textContent = example.name;
    menu.append(option);
  }
  menu.onchange = () => {
    const example = examples.find((e) => e.name === menu.value);
    if (!example) return;
    $("stdin").value = example.input;
    setSource(example.source, example.name);
  };
}

fillExamples();
$("run").onclick = runNow;
$("stop").onclick = () => q7.stop();
for (const button of document.querySelectorAll("#reports nav button")) {
  button.onclick = () => chooseReport(button.dataset.report);
}

const fromAddress = readAddress();
if (fromAddress) {
  setSource(fromAddress.source, fromAddress.name);
} else {
  const first = examples.find((e) => e.name === "hello.q7") || examples[0];
  $("examples").value = first.name;
  setSource(first.source, first.name);
}
q7.ready.then(() => {
  q7.timing.ready = performance.now();
  $("status").textContent = "ready";
});
