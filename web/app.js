// The page: the song editor with its line numbers and warnings, the buttons, the chimes, the
// events listing and the shared links. The engine's work is done in chimora-api.js's workers.
"use strict";

const $ = (id) => document.getElementById(id);
const LARGEST_SONG_BYTES = 1 << 20; // a song is a few kilobytes; the editor is no hex viewer
const DEFAULT_SONG = "example.mml";

const page = {
  name: DEFAULT_SONG,
  exactBytes: null, // the bytes of an opened, chosen or shared file until the text is edited
  warningsRun: 0,
  eventsRun: 0,
};

// The editor holds LF line ends (a text area knows no others); the clock needs CR LF.
function bytesOfText(text) {
  return new TextEncoder().encode(text.replace(/\n/g, "\r\n"));
}

function textOfBytes(bytes) {
  return new TextDecoder("utf-8").decode(bytes);
}

function latin1Bytes(text) {
  return Uint8Array.from(text, (character) => character.charCodeAt(0));
}

function songBytes() {
  return page.exactBytes || bytesOfText($("text").value);
}

function setStatus(text, isError = false) {
  $("status").textContent = text;
  $("status").classList.toggle("error", isError);
  // The summary's count of wrapped samples: a crack the author will want to hear about.
  $("status").classList.toggle("wrapped", / \d+ samples? wrapped around/.test(text));
}

function lengthSeconds() {
  const text = $("seconds").value.trim();
  if (text === "") return 0;
  const seconds = Number(text);
  if (!(seconds >= 0 && seconds <= 600)) {
    throw new RangeError("Length: from 0 (to the song's end) to 600 seconds, or empty");
  }
  return seconds;
}

function baseName() {
  return page.name.replace(/\.[^.]*$/, "") || "song";
}

function download(bytes, name, type) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// --- The editor ------------------------------------------------------------------------------

function updateGutter(warningLines = page.warningLines || new Set()) {
  const count = $("text").value.split("\n").length;
  const gutter = $("gutter");
  gutter.textContent = "";
  for (let line = 1; line <= count; ++line) {
    const number = document.createElement("span");
    number.textContent = line + "\n";
    if (warningLines.has(line)) number.className = "warned";
    gutter.appendChild(number);
  }
  gutter.scrollTop = $("text").scrollTop;
}

function selectLine(line) {
  const text = $("text");
  const lines = text.value.split("\n");
  let start = 0;
  for (let i = 0; i < line - 1 && i < lines.length; ++i) start += lines[i].length + 1;
  const end = start + (lines[line - 1] || "").length;
  text.focus();
  text.setSelectionRange(start, end);
  const lineHeight = parseFloat(getComputedStyle(text).lineHeight) || 18;
  text.scrollTop = Math.max(0, (line - 3) * lineHeight);
}

// example: the shipped song's name when the bytes are that song's.
function loadSong(name, bytes, example = "") {
  player.stop();
  page.name = name;
  page.exactBytes = bytes;
  $("text").value = textOfBytes(bytes);
  $("text").scrollTop = 0;
  $("song-name").textContent = name;
  $("example").value = example;
  $("share-box").hidden = true;
  songChanged();
}

function songChanged() {
  updateGutter();
  scheduleWarnings();
  if ($("events-box").open) showEvents();
}

// --- Warnings and events ----------------------------------------------------------------------

let warningsTimer = 0;
function scheduleWarnings() {
  clearTimeout(warningsTimer);
  warningsTimer = setTimeout(showWarnings, 250);
}

// "song.mml:12: warning: text" or "song.mml: warning: text" for the whole song.
function parseWarning(line) {
  const prefix = page.name + ":";
  const rest = line.startsWith(prefix) ? line.slice(prefix.length) : line;
  const match = /^(\d+): warning: (.*)$/.exec(rest) || /^ warning: (.*)$/.exec(rest);
  if (!match) return { line: 0, text: line };
  return match.length === 3 ? { line: Number(match[1]), text: match[2] } : { line: 0, text: match[1] };
}

async function showWarnings() {
  const run = ++page.warningsRun;
  let lines;
  try {
    lines = await chimoraWarnings(songBytes(), page.name);
  } catch (error) {
    lines = [page.name + ": warning: " + error.message];
  }
  if (run !== page.warningsRun) return;
  const list = $("warnings");
  list.textContent = "";
  const warned = new Set();
  for (const line of lines) {
    const warning = parseWarning(line);
    const item = document.createElement("li");
    item.title = line;
    const where = document.createElement(warning.line ? "button" : "span");
    where.className = "line";
    where.textContent = warning.line ? "line " + warning.line : "song";
    if (warning.line) {
      warned.add(warning.line);
      where.type = "button";
      where.addEventListener("click", () => selectLine(warning.line));
    }
    const text = document.createElement("span");
    text.textContent = warning.text;
    item.append(where, text);
    list.appendChild(item);
  }
  $("warning-count").textContent = lines.length ? "(" + lines.length + ")" : "";
  if (!lines.length) {
    const item = document.createElement("li");
    item.className = "none";
    item.textContent = "None: the clock reads this song as it is written.";
    list.appendChild(item);
  }
  page.warningLines = warned;
  updateGutter(warned);
}

async function showEvents() {
  const run = ++page.eventsRun;
  const text = await chimoraEvents(songBytes()).catch((error) => error.message);
  if (run === page.eventsRun) $("events").textContent = text;
}

// --- Playing and downloading ------------------------------------------------------------------

function showOutputRate() {
  const rate = player.outputRate();
  if (!rate) return;
  $("output-rate").textContent = rate === 44100
    ? "which runs at 44,100 Hz here, the clock's own rate"
    : "which runs at " + rate.toLocaleString("en") + " Hz here and resamples the clock's 44,100 Hz";
}

const player = new ChimoraPlayer((state) => {
  $("play").disabled = false;
  $("stop").disabled = !state.playing;
  showOutputRate();
  if (state.error) setStatus(state.error, true);
  else if (state.playing) setStatus("Playing " + page.playing + ": " + state.seconds.toFixed(1) + " s");
  else if (state.ended) setStatus("Played " + page.playing + ": " + state.summary);
});

async function guarded(button, work) {
  button.disabled = true;
  try {
    await work();
  } catch (error) {
    setStatus(error.message, true);
  } finally {
    button.disabled = false;
  }
}

function playSong() {
  page.playing = page.name;
  return player.play("streamSong", { song: songBytes(), seconds: lengthSeconds() });
}

function playChime() {
  page.playing = "the " + $("chime").value + " chime";
  return player.play("streamChime", { chime: $("chime").value, seconds: lengthSeconds() });
}

async function timedDownload(render, name) {
  setStatus("Rendering " + name + "…");
  const started = performance.now();
  const { bytes, summary } = await render();
  const seconds = (bytes.length - 44) / 4 / 44100;
  const took = (performance.now() - started) / 1000;
  download(bytes, name, "audio/wav");
  setStatus(name + ": " + summary + "; in " + took.toFixed(2) + " s (" +
            Math.round(seconds / Math.max(took, 0.001)) + "× real time)");
}

function downloadWav() {
  const seconds = lengthSeconds();
  return timedDownload(() => chimoraSongRender(songBytes(), seconds), baseName() + ".wav");
}

function downloadChime() {
  const seconds = lengthSeconds();
  const name = $("chime").value;
  return timedDownload(() => chimoraChimeRender(name, seconds), name + ".wav");
}

// --- Shared links -----------------------------------------------------------------------------

async function shareLink() {
  const fragment = await songFragment(page.name, songBytes());
  history.replaceState(null, "", "#" + fragment);
  const link = location.href;
  $("share-box").hidden = false;
  $("share-link").value = link;
  $("share-link").select();
  let copied = false;
  try {
    await navigator.clipboard.writeText(link);
    copied = true;
  } catch (error) {
    // no clipboard here (an insecure page, or no permission): the box shows the link
  }
  $("share-note").textContent = (copied ? "Copied. " : "Copy the link. ") +
    (location.protocol === "file:" ? "It opens on this computer; put the page on a web host to send it." : "");
}

async function loadFromFragment() {
  try {
    const shared = await songOfFragment(location.hash);
    if (shared) {
      loadSong(shared.name, shared.bytes);
      return true;
    }
  } catch (error) {
    setStatus("The link's song cannot be read: " + error.message, true);
  }
  return false;
}

// --- Start ------------------------------------------------------------------------------------

function fillExamples() {
  const select = $("example");
  const own = document.createElement("option");
  own.value = "";
  own.textContent = "(your song)";
  select.appendChild(own);
  for (const song of CHIMORA_SONGS) {
    const option = document.createElement("option");
    option.value = song.name;
    option.textContent = song.name + " · " + song.title;
    select.appendChild(option);
  }
}

function loadExample(name) {
  const song = CHIMORA_SONGS.find((candidate) => candidate.name === name);
  if (song) loadSong(song.name, latin1Bytes(song.text), song.name);
}

async function openFile(file) {
  if (file.size > LARGEST_SONG_BYTES) {
    setStatus(file.name + " is larger than 1 MB: no song file", true);
    return;
  }
  loadSong(file.name, new Uint8Array(await file.arrayBuffer()));
}

function wireControls() {
  const text = $("text");
  text.addEventListener("input", () => {
    page.exactBytes = null;
    $("example").value = "";
    songChanged();
  });
  text.addEventListener("scroll", () => { $("gutter").scrollTop = text.scrollTop; });
  $("example").addEventListener("change", (event) => loadExample(event.target.value));
  $("open-file").addEventListener("change", (event) => {
    if (event.target.files[0]) openFile(event.target.files[0]);
    event.target.value = "";
  });
  $("play").addEventListener("click", () => guarded($("play"), playSong));
  $("play-chime").addEventListener("click", () => guarded($("play-chime"), playChime));
  $("stop").addEventListener("click", () => {
    player.stop();
    $("stop").disabled = true;
    setStatus("Stopped.");
  });
  $("download-wav").addEventListener("click", () => guarded($("download-wav"), downloadWav));
  $("download-chime").addEventListener("click", () => guarded($("download-chime"), downloadChime));
  $("download-song").addEventListener("click",
    () => download(songBytes(), page.name, "text/plain"));
  $("share").addEventListener("click", () => guarded($("share"), shareLink));
  $("events-box").addEventListener("toggle", () => { if ($("events-box").open) showEvents(); });
  // Ctrl+Enter (Cmd+Enter) plays from the editor, Escape stops.
  text.addEventListener("keydown", (event) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      $("play").click();
    } else if (event.key === "Escape" && !$("stop").disabled) {
      $("stop").click();
    }
  });
  window.addEventListener("hashchange", loadFromFragment);
}

async function start() {
  fillExamples();
  wireControls();
  if (!(await loadFromFragment())) loadExample(DEFAULT_SONG);
  document.body.dataset.ready = "true";
}

start();
