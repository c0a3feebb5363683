// The renderer's work after parsing: input, engine set-up, output, and the messages.
#include "render_command.h"

#include "block_render.h"
#include "chime.h"
#include "event_listing.h"
#include "fade_sink.h"
#include "file_calls.h"
#include "interrupt_signal.h"
#include "measuring_sink.h"
#include "output_format.h"
#include "progress_sink.h"
#include "raw_stdout_sink.h"
#include "render_messages.h"
#include "render_plan.h"
#include "song_file.h"
#include "song_start.h"
#include "song_warnings.h"
#include "wav_file_sink.h"

#ifdef CHIMORA_HAVE_SNDFILE
#include "sndfile_sink.h"
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

namespace chimora {

namespace {

// Gives back the sink as a BlockSink when its constructor opened the output; otherwise it copies
// the sink's failure message into error and returns null, so the unopened sink is destroyed here.
template <typename Sink>
std::unique_ptr<BlockSink> openedOrNothing(std::unique_ptr<Sink> sink, std::string& error) {
    if (sink->isOpen()) return sink;
    error = sink->failure();
    return nullptr;
}

// When formatForPath finds no format it has already filled error, so a null result always comes
// with a message. Raw output needs no opening and is not checked.
std::unique_ptr<BlockSink> openSink(const std::string& path, std::string& error) {
    const std::optional<OutputFormat> format = formatForPath(path, error);
    if (!format) return nullptr;
    switch (*format) {
    case OutputFormat::Raw: return std::make_unique<RawStdoutSink>();
    case OutputFormat::Wav: return openedOrNothing(std::make_unique<WavFileSink>(path), error);
    case OutputFormat::Flac:
    case OutputFormat::Ogg:
#ifdef CHIMORA_HAVE_SNDFILE
        return openedOrNothing(std::make_unique<SndfileSink>(path, *format), error);
#else
        break; // formatForPath refuses them in this build
#endif
    }
    // Reached only through the break for FLAC and Ogg in a build without libsndfile.
    return nullptr;
}

// Each sink is built around the current head, from the output outward, so the fade is made last
// although it sees every block first. The measuring sink sits after the fade, so the summary's
// peak is that of the faded samples.
int renderToOutput(Engine& engine, const RenderOptions& options, const StartInput& start) {
    const bool progress = !options.quiet && ProgressSink::wanted();
    RenderPlan plan;
    std::string error;
    if (!planRender(options, start, progress, plan, error)) return reportFailure(error);
    if (plan.songDoesNotLoop && !options.quiet) {
        std::cerr << MESSAGE_PREFIX
                  << "--loops: no channel of the song loops; it renders to its end\n";
    }
    // Interrupt signals are noted before the output is opened and the render begins.
    noteInterruptSignals();
    const std::unique_ptr<BlockSink> output = openSink(options.outputPath, error);
    if (!output) return reportFailure(error);
    // Blocks go through the fade, then are measured, then shown, then written.
    BlockSink* head = output.get();
    std::optional<ProgressSink> progressLine;
    if (progress) head = &progressLine.emplace(*head, plan.expectedFrames, plan.maxFrames);
    MeasuringSink measured(*head);
    head = &measured;
    std::optional<FadeSink> fade;
    // This dereferences plan.expectedFrames, so it relies on planRender giving an expected length
    // whenever it gives fade frames.
    if (plan.fadeFrames > 0) head = &fade.emplace(*head, *plan.expectedFrames, plan.fadeFrames);
    // Counting must be switched on before the render, or the summary's wrappedSamples would have
    // nothing to report.
    engine.options.countWrappedSamples = true;
    const RenderResult result = renderFrames(engine, *head, plan.maxFrames, plan.untilSilent);
    // The progress line is ended before any exit path below, so the next message does not run on
    // from it.
    if (progressLine) progressLine->endLine();
    if (result.interrupted) return interruptExitCode();
    // MeasuringSink forwards failure() to its target, so asking the head reaches the message of
    // the sink in the chain that failed.
    if (result.sinkFailed) return reportFailure(head->failure());
    if (!options.quiet) {
        std::cerr << MESSAGE_PREFIX << measured.summary(result.wrappedSamples) << '\n';
    }
    // A render cut off at its length limit still succeeds and returns 0; the message only tells
    // that the song had not ended.
    if (result.stoppedAtLimit) {
        reportSongStillPlaying("renders");
    }
    return 0;
}

// An output that would replace the song, or has no name, is refused before anything is written.
std::string checkOutputPath(const RenderOptions& options) {
    // The event listings go to standard output and write no file, so they have no output path to
    // check.
    if (options.mode == RenderMode::Events || options.mode == RenderMode::RawEvents) return "";
    if (options.outputPath.empty()) return "the output file name (-o) is empty";
    // A song read from stdin has no file that the output could overwrite; isSameFile also gives
    // false while the output does not exist yet.
    const bool song = options.mode == RenderMode::Song && options.songPath != STDIN_PATH;
    if (song && options.outputPath != STDOUT_PATH &&
        isSameFile(options.songPath, options.outputPath)) {
        return "the output '" + options.outputPath +
               "' is the song file itself; choose another name";
    }
    std::string error;
    // With --play no file is written, so the output name's extension is not checked.
    if (!options.play && !formatForPath(options.outputPath, error)) return error;
    return "";
}

void reportWarnings(const std::string& songPath, const std::vector<SongWarning>& warnings) {
    // The warnings name the song as the user gave it, or "<stdin>".
    const std::string name = songPath == STDIN_PATH ? "<stdin>" : songPath;
    for (const SongWarning& warning : warnings) std::cerr << warningLine(name, warning) << '\n';
}

} // namespace

// With --quiet alone the warnings are not even looked for; with --quiet and --strict they are
// found but not printed, and only make this return false.
bool checkSong(const RenderOptions& options, const std::vector<std::uint8_t>& song) {
    if (options.quiet && !options.strict) return true;
    const std::vector<SongWarning> warnings = findSongWarnings(song);
    if (!options.quiet) reportWarnings(options.songPath, warnings);
    return !options.strict || warnings.empty();
}

int runRenderCommand(const RenderOptions& options) {
    if (const std::string problem = checkOutputPath(options); !problem.empty()) {
        return reportUsageError(problem);
    }
    auto engine = std::make_unique<Engine>();
    if (options.mode == RenderMode::Chime) {
        // The dereference relies on parseRenderOptions having accepted only quarter, half and hour
        // as chime names.
        const ChimeName chime = *chimeNamed(options.chimeName);
        // The start is applied to the engine here and also handed to renderToOutput, which passes
        // it on to planRender.
        const StartInput start = [chime](Engine& started) { startChime(started, chime); };
        start(*engine);
        return renderToOutput(*engine, options, start);
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!readSongFile(options.songPath, bytes, error)) return reportFailure(error);
    if (!checkSong(options, bytes)) {
        return reportFailure("--strict: the song has warnings; nothing was written");
    }
    // The lambda holds bytes and options by reference; both stay alive until this function
    // returns, which is after every call that uses the lambda.
    const StartInput start = [&bytes, &options](Engine& started) {
        startSongFile(started, bytes, options.gain);
    };
    start(*engine);
    // The event modes list what starting the song put into the engine, and render no samples.
    if (options.mode == RenderMode::Events || options.mode == RenderMode::RawEvents) {
        if (options.mode == RenderMode::Events) {
            writeReadableEventListing(*engine, std::cout);
        } else {
            writeEventListing(*engine, std::cout);
        }
        std::cout.flush();
        // Testing the stream after the flush turns a failed write, such as to a closed pipe, into
        // an error exit.
        return std::cout ? 0 : reportFailure("cannot write to standard output");
    }
    return renderToOutput(*engine, options, start);
}

} // namespace chimora
