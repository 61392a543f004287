// window.q7: the page's compiler and runner for its controls, for scripts
// and for the tests. compile() is the compiler of q7c, synchronous once
// `ready` has settled; run() runs an image in a worker, as dosrun runs it
// with its input and output redirected, and settles when the program ends,
// reaches one of dosrun's limits or is stopped.

// Each byte of a program's output as one character, so that nothing is
// lost or changed on the way to the page.
function byteString(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return text;
}

function inputBytes(input) {
  if (input instanceof Uint8Array) return input;
  return new TextEncoder().encode(input == null ? "" : String(input));
}

export function createQ7({ getSource, setSource }) {
  let compiler = null;
  const ready = Q7Compiler().then((module) => {
    compiler = module;
  });

  let worker = null;
  let current = null; // the run in progress: {settle, pieces}

  function startWorker() {
    worker = new Worker("worker.js");
    worker.onmessage = ({ data }) => {
      if (!current) return;
      if (data.output) {
        current.pieces.push(data.output);
        current.onOutput?.(data.output[0], data.output[1]);
      } else if (data.done) {
        finish(data.done.status, data.done.exited, false);
      }
    };
  }

  function finish(status, exited, stopped) {
    const run = current;
    current = null;
    const of = (wanted) => run.pieces.filter(([stream]) => wanted.includes(stream));
    const join = (pieces) => byteString(concat(pieces.map(([, bytes]) => bytes)));
    run.settle({
      output: join(run.pieces),
      stdout: join(of([1])),
      stderr: join(of([2])),
      status,
      exited,
      stopped,
    });
  }

  function concat(parts) {
    const all = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
    let at = 0;
    for (const part of parts) {
      all.set(part, at);
      at += part.length;
    }
    return all;
  }

  function stop() {
    if (!current) return false;
    worker.terminate();
    startWorker();
    finish(null, false, true);
    return true;
  }

  startWorker();

  return {
    ready,
    // {ok, diagnostics: [{line, column, severity, message}], image, listing,
    // map, reports}: reports is the text q7c prints.
    compile(source, name = "program.q7") {
      if (!compiler) throw new Error("q7: the compiler is not ready yet: await q7.ready");
      return compiler.compile(String(source), String(name));
    },
    // {output, stdout, stderr, status, exited, stopped}. A run started while
    // another is going on stops that one first. options: {name, limit
    // (instructions, dosrun's -l), onOutput(stream, bytes)}.
    run(image, stdin = "", options = {}) {
      stop();
      return new Promise((settle) => {
        current = { settle, pieces: [], onOutput: options.onOutput };
        worker.postMessage({
          image: new Uint8Array(image),
          input: inputBytes(stdin),
          name: options.name || "PROGRAM.COM",
          limit: options.limit || 0,
        });
      });
    },
    stop,
    // Milliseconds from the page's opening to ready and to its first compile.
    timing: {},
    get running() {
      return current !== null;
    },
    getSource,
    setSource,
  };
}
