// Runs one program at a time for the page: {image, input, name, limit} in,
// {output: [stream, bytes]} pieces and then {done: {status, exited}} out.
// The page ends a run it stops by ending this worker.
importScripts("runner.js");

const runner = Q7Runner({
  onOutput: (stream, bytes) => postMessage({ output: [stream, bytes] }, [bytes.buffer]),
});

onmessage = async ({ data }) => {
  const module = await runner;
  const done = module.run(data.image, data.input, data.name, data.limit || 0);
  postMessage({ done });
};
