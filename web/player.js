// Playing a render through Web Audio while the worker makes it: the streamer hands out a
// second or so of samples at a time, each scheduled to start where the one before ends, a few
// seconds ahead of what is heard. The samples are exact; the browser's audio output plays
// them at its own rate, resampling them where that is not 44,100 Hz.
"use strict";

const PLAY_SAMPLE_RATE = 44100;
const PLAY_BLOCKS_PER_PIECE = 30; // 1500 frames each: about one second
const PLAY_AHEAD_SECONDS = 3;

class ChimoraPlayer {
  constructor(onChange) {
    this.onChange = onChange; // called with {playing, seconds, ended, summary, error}
    this.context = null;
    this.sources = [];
    this.run = 0; // each play counts up; a stale pump or answer sees it has changed
    this.recorded = null; // the tests' copy of every piece played, when self.chimoraRecordPlayback
  }

  // An AudioContext at the clock's rate where the browser allows it, else at the browser's own.
  audioContext() {
    if (this.context) return this.context;
    try {
      this.context = new AudioContext({ sampleRate: PLAY_SAMPLE_RATE });
    } catch (error) {
      this.context = new AudioContext();
    }
    return this.context;
  }

  outputRate() {
    return this.context ? this.context.sampleRate : null;
  }

  // start is "streamSong" with {song} or "streamChime" with {chime}; seconds as for renders.
  async play(op, request) {
    this.stop();
    const run = ++this.run;
    const context = this.audioContext();
    await context.resume();
    this.recorded = self.chimoraRecordPlayback ? [] : null;
    try {
      await chimoraStreamer.call(op, request);
    } catch (error) {
      if (run === this.run) this.onChange({ playing: false, error: error.message });
      return;
    }
    if (run !== this.run) return; // a later play has begun meanwhile
    this.startTime = context.currentTime + 0.15;
    this.nextTime = this.startTime;
    this.onChange({ playing: true, seconds: 0 });
    this.pump(run);
  }

  async pump(run) {
    const context = this.context;
    let more = true;
    while (run === this.run && more) {
      if (this.nextTime - context.currentTime > PLAY_AHEAD_SECONDS) {
        this.onChange({ playing: true, seconds: context.currentTime - this.startTime });
        await new Promise((resolve) => setTimeout(resolve, 250));
        continue;
      }
      const answer = await chimoraStreamer.call("streamNext", { maxBlocks: PLAY_BLOCKS_PER_PIECE });
      if (run !== this.run) return;
      more = answer.more;
      if (!more) this.summary = answer.summary;
      if (answer.bytes.length > 0) this.schedule(new Int16Array(answer.bytes.buffer));
    }
    if (run !== this.run) return;
    const last = this.sources[this.sources.length - 1];
    if (!last) {
      this.finish(run);
      return;
    }
    last.onended = () => this.finish(run);
  }

  schedule(samples) {
    if (this.recorded) this.recorded.push(samples.slice());
    const frames = samples.length / 2;
    const buffer = this.context.createBuffer(2, frames, PLAY_SAMPLE_RATE);
    const left = buffer.getChannelData(0);
    const right = buffer.getChannelData(1);
    for (let frame = 0; frame < frames; ++frame) {
      left[frame] = samples[2 * frame] / 32768;
      right[frame] = samples[2 * frame + 1] / 32768;
    }
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    source.connect(this.context.destination);
    source.start(this.nextTime);
    this.nextTime += frames / PLAY_SAMPLE_RATE;
    this.sources.push(source);
  }

  finish(run) {
    if (run !== this.run) return;
    this.sources = [];
    this.onChange({ playing: false, ended: true, summary: this.summary });
  }

  stop() {
    ++this.run;
    for (const source of this.sources) {
      source.onended = null;
      try {
        source.stop();
      } catch (error) {
        // a source that never started needs no stopping
      }
    }
    this.sources = [];
  }

  // The samples played since the last play() began, when recording (for the tests).
  recordedSamples() {
    if (!this.recorded) return null;
    const total = this.recorded.reduce((sum, piece) => sum + piece.length, 0);
    const all = new Int16Array(total);
    let at = 0;
    for (const piece of this.recorded) {
      all.set(piece, at);
      at += piece.length;
    }
    return all;
  }
}
