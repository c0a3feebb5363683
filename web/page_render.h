// What the page asks of the engine, answered by the renderer's own code: a song or a chime
// rendered to the bytes of a WAV file with the renderer's --seconds rule, the same render in
// pieces for playing, a song's warnings and its event listing. One thread; no platform calls.
#pragma once

#include "engine.h"
#include "measuring_sink.h"
#include "pcm_buffer_sink.h"
#include "render_plan.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chimora::web {

// The longest render the page makes, in seconds: as long as a song left to end by itself runs.
constexpr double PAGE_MAX_SECONDS = 600.0;

// Starts a copy of the song file's bytes at the renderer's default gain (1.0).
StartInput songStart(std::vector<std::uint8_t> song);
// Starts the chime "quarter", "half" or "hour"; false with a message for any other name.
bool chimeStart(std::string_view name, StartInput& start, std::string& error);

// seconds > 0: exactly ceil(seconds x 44100) frames, as --seconds; 0: until every channel has
// stopped, in whole blocks, at most 600 s. The bytes are those of `chimora-render -o song.wav`.
// summary is the renderer's line after a render ("rendered 24.01 s (1059000 frames), peak
// -6.6 dBFS, no sample wrapped around"). False with a message for a length outside 0..600 s.
bool renderWav(const StartInput& start, double seconds, std::vector<std::uint8_t>& wav,
               std::string& summary, std::string& error);

// The same render handed out a few blocks at a time, so that playing starts at once and a
// song that never ends costs no more memory than the blocks waiting to be played.
class StreamedRender {
public:
    bool begin(const StartInput& start, double seconds, std::string& error);
    // Up to maxBlocks more blocks as little-endian PCM bytes (no header); empty once ended.
    std::vector<std::uint8_t> next(int maxBlocks);
    bool ended() const { return ended_; }
    // The renderer's summary line for the blocks handed out so far.
    std::string summary() const;

private:
    PcmBufferSink pcm_{false};
    std::optional<MeasuringSink> measured_; // in front of pcm_, anew for each render
    std::unique_ptr<Engine> engine_;
    RenderPlan plan_;
    std::uint64_t framesDone_ = 0;
    bool ended_ = true;
};

// The renderer's warning lines for the song, as it prints them for a file called songName.
std::vector<std::string> songWarningLines(const std::vector<std::uint8_t>& song,
                                          const std::string& songName);

// What `chimora-render SONG --events` prints.
std::string readableEvents(const std::vector<std::uint8_t>& song);

} // namespace chimora::web
