// The page's renders go through the renderer's plan and block loop, so that they come out
// exactly as `chimora-render` writes them.
#include "page_render.h"

#include "block_render.h"
#include "chime.h"
#include "event_listing.h"
#include "render_options.h"
#include "song_start.h"
#include "song_warnings.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace chimora::web {

namespace {

// Lengths are checked here rather than left to the plan: the page keeps the whole WAV in
// memory, so it stops at the renderer's own song limit.
bool planPageRender(const StartInput& start, double seconds, RenderPlan& plan, std::string& error) {
    if (!(seconds >= 0.0 && seconds <= PAGE_MAX_SECONDS)) {
        error = "the length must be from 0 (to the song's end) to 600 seconds";
        return false;
    }
    RenderOptions options;
    options.outputPath = "song.wav";
    if (seconds > 0.0) options.seconds = seconds;
    return planRender(options, start, false, plan, error);
}

std::unique_ptr<Engine> startedEngine(const StartInput& start) {
    auto engine = std::make_unique<Engine>();
    // The renderer counts wrapped samples, which takes the plainer mixing path: so do we.
    engine->options.countWrappedSamples = true;
    start(*engine);
    return engine;
}

} // namespace

StartInput songStart(std::vector<std::uint8_t> song) {
    return [bytes = std::move(song)](Engine& engine) { startSongFile(engine, bytes, 1.0); };
}

bool chimeStart(std::string_view name, StartInput& start, std::string& error) {
    const std::optional<ChimeName> chime = chimeNamed(name);
    if (!chime) {
        error = "no chime is called '" + std::string(name) + "': quarter, half or hour";
        return false;
    }
    start = [chosen = *chime](Engine& engine) { startChime(engine, chosen); };
    return true;
}

bool renderWav(const StartInput& start, double seconds, std::vector<std::uint8_t>& wav,
               std::string& summary, std::string& error) {
    RenderPlan plan;
    if (!planPageRender(start, seconds, plan, error)) return false;
    const std::unique_ptr<Engine> engine = startedEngine(start);
    PcmBufferSink sink(true);
    MeasuringSink measured(sink);
    const RenderResult result = renderFrames(*engine, measured, plan.maxFrames, plan.untilSilent);
    if (result.sinkFailed) {
        error = sink.failure();
        return false;
    }
    wav = sink.takeBytes();
    summary = measured.summary(engine->wrappedSamples);
    return true;
}

bool StreamedRender::begin(const StartInput& start, double seconds, std::string& error) {
    ended_ = true;
    framesDone_ = 0;
    if (!planPageRender(start, seconds, plan_, error)) return false;
    engine_ = startedEngine(start);
    measured_.emplace(pcm_);
    ended_ = plan_.maxFrames == 0;
    return true;
}

std::vector<std::uint8_t> StreamedRender::next(int maxBlocks) {
    if (ended_) return {};
    const std::uint64_t wanted =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(maxBlocks, 1)) * BLOCK_FRAMES,
                                plan_.maxFrames - framesDone_);
    const RenderResult result = renderFrames(*engine_, *measured_, wanted, plan_.untilSilent);
    framesDone_ += result.framesWritten;
    // The whole render stops after the first block at whose end no channel plays: a piece
    // that ends on such a block ends the stream too, not only one cut short inside.
    const bool silent = plan_.untilSilent && engine_->countActiveChannels() == 0;
    ended_ = result.framesWritten < wanted || framesDone_ >= plan_.maxFrames || silent;
    return pcm_.takeBytes();
}

std::string StreamedRender::summary() const {
    return measured_ ? measured_->summary(engine_->wrappedSamples) : std::string();
}

std::vector<std::string> songWarningLines(const std::vector<std::uint8_t>& song,
                                          const std::string& songName) {
    std::vector<std::string> lines;
    for (const SongWarning& warning : findSongWarnings(song)) {
        lines.push_back(warningLine(songName, warning));
    }
    return lines;
}

std::string readableEvents(const std::vector<std::uint8_t>& song) {
    Engine engine;
    startSongFile(engine, song, 1.0);
    std::ostringstream listing;
    writeReadableEventListing(engine, listing);
    return listing.str();
}

} // namespace chimora::web
