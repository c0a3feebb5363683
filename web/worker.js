// The render worker: the engine's WebAssembly module (defined above this text as
// createChimoraModule) answering the page's requests one at a time, off the page's thread.
// A request is {id, op, ...}; the answer is {id, ...} or {id, error}.
"use strict";

let chimoraModule = createChimoraModule();

// Copies bytes into the module's memory for the length of one call.
function withBytes(module, bytes, call) {
  const pointer = module._malloc(Math.max(bytes.length, 1));
  module.HEAPU8.set(bytes, pointer);
  try {
    return call(pointer, bytes.length);
  } finally {
    module._free(pointer);
  }
}

function withString(module, text, call) {
  return withBytes(module, new TextEncoder().encode(text + "\0"), (pointer) => call(pointer));
}

// The module's answer, copied out (its memory may grow and move on the next call).
function takeResult(module) {
  const start = module._chimora_result();
  const bytes = module.HEAPU8.slice(start, start + module._chimora_result_size());
  module._chimora_release_result();
  return bytes;
}

function textOf(module) {
  return new TextDecoder().decode(takeResult(module));
}

function answerOf(module, failed) {
  const bytes = takeResult(module);
  if (failed) throw new Error(new TextDecoder().decode(bytes));
  return { bytes };
}

// A WAV and the renderer's summary line for it.
function renderedWav(module, failed) {
  const answer = answerOf(module, failed);
  module._chimora_summary(0);
  return { ...answer, summary: textOf(module) };
}

const operations = {
  renderSong(module, request) {
    return renderedWav(module, withBytes(module, request.song,
      (song, length) => module._chimora_render_song(song, length, request.seconds)));
  },
  renderChime(module, request) {
    return renderedWav(module, withString(module, request.chime,
      (name) => module._chimora_render_chime(name, request.seconds)));
  },
  streamSong(module, request) {
    return answerOf(module, withBytes(module, request.song,
      (song, length) => module._chimora_stream_song(song, length, request.seconds)));
  },
  streamChime(module, request) {
    return answerOf(module, withString(module, request.chime,
      (name) => module._chimora_stream_chime(name, request.seconds)));
  },
  streamNext(module, request) {
    const more = module._chimora_stream_next(request.maxBlocks) === 1;
    const answer = { bytes: takeResult(module), more };
    if (!more) {
      module._chimora_summary(1);
      answer.summary = textOf(module);
    }
    return answer;
  },
  warnings(module, request) {
    withBytes(module, request.song, (song, length) =>
      withString(module, request.name, (name) => module._chimora_warnings(song, length, name)));
    return { text: textOf(module) };
  },
  events(module, request) {
    withBytes(module, request.song, (song, length) => module._chimora_events(song, length));
    return { text: textOf(module) };
  },
};

self.onmessage = async (event) => {
  const request = event.data;
  try {
    const module = await chimoraModule;
    const answer = operations[request.op](module, request);
    const transfer = answer.bytes ? [answer.bytes.buffer] : [];
    self.postMessage({ id: request.id, ...answer }, transfer);
  } catch (error) {
    // A module that ran out of memory is finished: the next request gets a fresh one.
    if (error instanceof WebAssembly.RuntimeError) chimoraModule = createChimoraModule();
    self.postMessage({ id: request.id, error: String(error.message || error) });
  }
};
