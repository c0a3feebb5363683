// The page's engine, reached through a worker, and the JavaScript interface that the page and
// its tests use (kept stable):
//   chimoraRender(song, seconds)     -> Int16Array, interleaved stereo at 44,100 Hz
//   chimoraRenderWav(song, seconds)  -> Uint8Array, the WAV file chimora-render writes
//   chimoraChime(name, seconds), chimoraChimeWav(name, seconds)   name: quarter, half, hour
//   chimoraWarnings(song, name)      -> the renderer's warning lines for a file called name
//   chimoraEvents(song)              -> the text of chimora-render SONG --events
// A song is a Uint8Array (the file's bytes) or a string (encoded as UTF-8, nothing else
// changed). seconds > 0 renders exactly ceil(seconds x 44100) frames, as --seconds; 0 or
// nothing renders until the song ends (whole blocks of 1500 frames, at most 600 s).
"use strict";

// A worker made from the engine's source text: a page opened from file:// may not start one
// from a file.
class EngineWorker {
  constructor() {
    const source = new Blob([self.CHIMORA_WORKER_SOURCE], { type: "text/javascript" });
    this.worker = new Worker(URL.createObjectURL(source));
    this.pending = new Map();
    this.nextId = 1;
    this.worker.onmessage = (event) => {
      const answer = event.data;
      const { resolve, reject } = this.pending.get(answer.id);
      this.pending.delete(answer.id);
      if (answer.error !== undefined) reject(new Error(answer.error));
      else resolve(answer);
    };
    // A worker that cannot run at all fails every request instead of leaving it waiting.
    this.worker.onerror = (event) => {
      event.preventDefault();
      for (const { reject } of this.pending.values()) reject(new Error(event.message));
      this.pending.clear();
    };
  }

  call(op, request) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.worker.postMessage({ id, op, ...request });
    });
  }
}

// One worker for the page's renders and checks, one that feeds the player, so that a long
// download never keeps the music waiting.
const chimoraJobs = new EngineWorker();
const chimoraStreamer = new EngineWorker();

function chimoraSongBytes(song) {
  if (song instanceof Uint8Array) return song.slice();
  if (typeof song === "string") return new TextEncoder().encode(song);
  throw new TypeError("a song is a Uint8Array of its file's bytes or a string");
}

function chimoraSeconds(seconds) {
  const value = seconds === undefined || seconds === null ? 0 : Number(seconds);
  if (!(value >= 0 && value <= 600)) {
    throw new RangeError("the length must be from 0 (to the song's end) to 600 seconds");
  }
  return value;
}

// The samples of a WAV file of 16-bit stereo, after its 44-byte header (little-endian, as
// every browser's typed arrays are).
function chimoraSamplesOfWav(wav) {
  return new Int16Array(wav.buffer, wav.byteOffset + 44, (wav.length - 44) / 2);
}

// {bytes, summary}: the WAV and the renderer's summary line ("rendered 24.01 s ...").
function chimoraSongRender(song, seconds) {
  return chimoraJobs.call("renderSong",
    { song: chimoraSongBytes(song), seconds: chimoraSeconds(seconds) });
}

function chimoraChimeRender(name, seconds) {
  return chimoraJobs.call("renderChime", { chime: String(name), seconds: chimoraSeconds(seconds) });
}

async function chimoraRenderWav(song, seconds) {
  return (await chimoraSongRender(song, seconds)).bytes;
}

async function chimoraChimeWav(name, seconds) {
  return (await chimoraChimeRender(name, seconds)).bytes;
}

async function chimoraRender(song, seconds) {
  return chimoraSamplesOfWav(await chimoraRenderWav(song, seconds));
}

async function chimoraChime(name, seconds) {
  return chimoraSamplesOfWav(await chimoraChimeWav(name, seconds));
}

async function chimoraWarnings(song, name = "song.mml") {
  const answer = await chimoraJobs.call("warnings",
    { song: chimoraSongBytes(song), name: String(name) });
  return answer.text.split("\n").filter((line) => line !== "");
}

async function chimoraEvents(song) {
  return (await chimoraJobs.call("events", { song: chimoraSongBytes(song) })).text;
}

Object.assign(self, {
  chimoraRender, chimoraRenderWav, chimoraChime, chimoraChimeWav, chimoraWarnings, chimoraEvents,
});
