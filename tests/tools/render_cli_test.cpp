// chimora-render as a song author runs it: its errors, its WAV and raw output, its event list.
#include "render_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace chimora {
namespace {

using testing::readFileBytes;
using testing::runRenderer;
using testing::RunResult;
using testing::scratchPath;
using testing::writeScratchFile;

// One refused run: its arguments go through the shell, and message must appear somewhere in
// stderr.
struct ErrorCase {
    std::string arguments;
    std::string message; // a part of what stderr must say
};

TEST(RenderCliTest, BadInputFailsWithAMessage) {
    const std::string song = writeScratchFile(".mml", "0c\r\n");
    // Single quotes keep a scratch path with spaces as one shell word.
    const std::string out = " -o '" + scratchPath(".wav") + "'";
    // Among the cases, 1e999 overflows to infinity and so is refused as not finite, 0x10 and 0X1p1
    // are refused as not decimal, a leading space is not a number, and 1e9 seconds is too long; a
    // song without -o names -o, -o without a song names the song, and --gain with a chime or
    // --events with -o names the option.
    const ErrorCase cases[] = {
        {"/nonexistent/song.mml" + out, "/nonexistent/song.mml"},
        {"'" + ::testing::TempDir() + "'" + out, "cannot read"}, // a directory
        {"--chime noon" + out, "noon"},
        {"--frobnicate " + song + out, "--frobnicate"},
        {song + out + " --seconds -1", "negative"},
        {song + out + " --seconds inf", "finite"},
        {song + out + " --seconds nan", "finite"},
        {song + out + " --seconds 1e999", "finite"},
        {song + out + " --seconds ten", "not a number"},
        {song + out + " --seconds 5s", "not a number"},
        {song + out + " --seconds \" 5\"", "not a number"},
        {song + out + " --seconds 0x10", "not a decimal number"},
        {song + out + " --gain 0X1p1", "not a decimal number"},
        {song + out + " --gain -0.5", "negative"},
        {song + out + " --gain loud", "not a number"},
        {song + out + " --seconds 1e9", "too long"},
        {song, "-o"},
        {out, "song"},
        {"--chime hour --gain 2" + out, "--gain"},
        {"--events " + song + out, "--events"},
        {song + " -o /nonexistent/out.wav", "/nonexistent/out.wav"},
    };
    // Each case must fail with a non-zero code and a stderr that carries the program's prefix and
    // the case's fragment.
    for (const ErrorCase& item : cases) {
        const RunResult result = runRenderer(item.arguments);
        EXPECT_NE(result.exitCode, 0) << item.arguments;
        EXPECT_NE(result.err.find("chimora-render: "), std::string::npos) << item.arguments;
        EXPECT_NE(result.err.find(item.message), std::string::npos)
            << item.arguments << "\nstderr: " << result.err;
    }
    std::remove(song.c_str());
}

TEST(RenderCliTest, ChimeWavHasAStandardHeaderAndRawOutputTheSameSamples) {
    const std::string wavPath = scratchPath(".wav");
    // A chime needs no song file; its render must be 118 blocks behind the 44-byte header.
    const RunResult wav = runRenderer("--chime quarter -o '" + wavPath + "'");
    ASSERT_EQ(wav.exitCode, 0) << wav.err;
    const std::vector<std::uint8_t> file = readFileBytes(wavPath);
    std::remove(wavPath.c_str());
    // 118 blocks of 6000 bytes give the 708000 data bytes the header states.
    ASSERT_EQ(file.size(), 44u + 118 * BLOCK_BYTES);
    // clang-format off
    const std::vector<std::uint8_t> expectedHeader = {
        'R',  'I', 'F', 'F', 0xC4, 0xCD, 0x0A, 0x00, 'W', 'A',  'V',  'E',  'f',  'm',  't',
        ' ',  16,  0,   0,   0,    1,    0,    2,    0,   0x44, 0xAC, 0,    0,    0x10, 0xB1,
        0x02, 0,   4,   0,   16,   0,    'd',  'a',  't', 'a',  0xA0, 0xCD, 0x0A, 0x00,
    }; // RIFF size 708036, PCM, 2 channels, 44100 Hz, 176400 B/s, 4-byte frames, 16 bits, 708000
    // clang-format on
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 44), expectedHeader);

    // "-o -" writes raw frames to stdout with no header; --seconds 1 cuts the same chime to 44100
    // frames of 4 bytes, which must equal the first second of the WAV's data.
    const RunResult raw = runRenderer("--chime quarter --seconds 1 -o -");
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    ASSERT_EQ(raw.out.size(), 4u * 44100) << "1 s of frames";
    // Each char is cast to uint8_t so that bytes above 127 compare equal.
    EXPECT_TRUE(
        std::equal(raw.out.begin(), raw.out.end(), file.begin() + 44,
                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
}

TEST(RenderCliTest, SongGainAndLengthApply) {
    const std::string song = writeScratchFile(".mml", "0v15@32c\r\n");
    // 0.1 s is 4410 frames.
    const RunResult quiet = runRenderer(song + " --seconds 0.1 -o -");
    const RunResult loud = runRenderer(song + " --seconds 0.1 --gain 2 -o -");
    std::remove(song.c_str());
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    ASSERT_EQ(loud.exitCode, 0) << loud.err;
    ASSERT_EQ(quiet.out.size(), 4u * 4410);
    ASSERT_EQ(loud.out.size(), quiet.out.size());
    // Reads the little-endian 16-bit first sample of a frame, at byte 4 × frame.
    const auto sampleAt = [](const std::string& out, std::size_t frame) {
        return static_cast<std::int16_t>(static_cast<std::uint8_t>(out[4 * frame]) |
                                         static_cast<std::uint8_t>(out[4 * frame + 1]) << 8);
    };
    // A non-zero sample keeps the comparison from passing on silence.
    EXPECT_NE(sampleAt(quiet.out, 100), 0);
    // Gain 2 must double the sample exactly, cast to 16 bits as the renderer stores it.
    EXPECT_EQ(sampleAt(loud.out, 100), static_cast<std::int16_t>(2 * sampleAt(quiet.out, 100)));
}

// One sawtooth channel never wraps in the sum, so at gain 5 exactly the samples of the gain-1
// render whose fivefold lies outside 16 bits wrap around.
TEST(RenderCliTest, TheSummaryCountsTheSamplesThatWrappedAround) {
    // "x" ends the song, so without --seconds the render stops at its end.
    const std::string song = writeScratchFile(".mml", "0t120v15@32o4l8cdefgx\r\n");
    const RunResult plain = runRenderer(song + " -o -");
    const RunResult loud = runRenderer(song + " --gain 5 -o /dev/null");
    std::remove(song.c_str());
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(loud.exitCode, 0) << loud.err;
    // At gain 1 the summary reports that no sample wrapped.
    EXPECT_NE(plain.err.find(" dBFS, no sample wrapped around\n"), std::string::npos) << plain.err;
    std::uint64_t expected = 0;
    // Counts over every 16-bit sample of both stereo channels; the product is taken in int, so
    // 7000 × 5 = 35000 exceeds 32767 and counts, while 6000 × 5 = 30000 does not.
    for (std::size_t at = 0; at + 1 < plain.out.size(); at += 2) {
        const auto sample =
            static_cast<std::int16_t>(static_cast<std::uint8_t>(plain.out[at]) |
                                      static_cast<std::uint8_t>(plain.out[at + 1]) << 8);
        if (sample * 5 > 32767 || sample * 5 < -32768) ++expected;
    }
    // At least one sample must wrap, or the count would not be checked against anything.
    ASSERT_GT(expected, 0u);
    EXPECT_NE(loud.err.find(" dBFS, " + std::to_string(expected) + " samples wrapped around\n"),
              std::string::npos)
        << loud.err << " (expected " << expected << ")";
}

// At gain 65536 every sample that is not 0 wraps around to 0: the render is silent, and the
// summary must say why rather than pass for a song without sound.
TEST(RenderCliTest, ASummaryOfSilenceFromWrappingSaysSo) {
    const std::string song = writeScratchFile(".mml", "0t120v15@32o4l8cx\r\n");
    // Any 16-bit sample times 65536 is a multiple of 2^16 and so wraps to 0, while gain 0 gives
    // silence with nothing wrapped.
    const RunResult wrapped = runRenderer(song + " --gain 65536 -o /dev/null");
    const RunResult rest = runRenderer(song + " --gain 0 -o /dev/null");
    std::remove(song.c_str());
    ASSERT_EQ(wrapped.exitCode, 0) << wrapped.err;
    // The wrapped render's summary calls it silent and goes on to the count; the gain-0 summary
    // ends at "silent".
    EXPECT_NE(wrapped.err.find("), silent, "), std::string::npos) << wrapped.err;
    EXPECT_NE(wrapped.err.find(" samples wrapped around\n"), std::string::npos) << wrapped.err;
    EXPECT_NE(rest.err.find("), silent\n"), std::string::npos) << rest.err;
}

TEST(RenderCliTest, ALoopingSongStopsAfter600SecondsWithANote) {
    const std::string song = writeScratchFile(".mml", "0Lc\r\n");
    // A looping song with no --seconds runs to the 600-second limit; the shell throws stdout away.
    const RunResult result = runRenderer(song + " -o - >/dev/null");
    std::remove(song.c_str());
    EXPECT_EQ(result.exitCode, 0);
    // Reaching the limit still exits with 0, and stderr names the 600 seconds.
    EXPECT_NE(result.err.find("600"), std::string::npos) << result.err;
}

TEST(RenderCliTest, RawEventsListEachChannelsBufferUpToItsTerminator) {
    const std::string song = writeScratchFile(".mml", "; a comment\r\n0t120c4\r\n1d8x\r\n");
    // --raw-events prints one line per channel, its buffer as byte pairs up to its terminator; the
    // expected pairs are compared as given.
    const RunResult result = runRenderer("--raw-events " + song);
    std::remove(song.c_str());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "0: 253,120 48,48 255,0");
    std::getline(lines, line);
    EXPECT_EQ(line, "1: 50,24 254,0 255,0");
    // Every channel up to CHANNEL_COUNT gets a line, including those the song has no line for.
    for (int channel = 2; channel < CHANNEL_COUNT; ++channel) {
        ASSERT_TRUE(std::getline(lines, line));
        // Cleared but never compiled: EV_END and the rest of the zero-filled buffer, whole.
        EXPECT_EQ(line.rfind(std::to_string(channel) + ": 254,0 0,0 0,0 ", 0), 0u) << line;
        // One comma per pair, so the line must hold EVENT_BUFFER_BYTES / 2 pairs, the whole
        // buffer.
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), EVENT_BUFFER_BYTES / 2);
    }
    // No line follows the last channel.
    EXPECT_FALSE(std::getline(lines, line));
}

} // namespace
} // namespace chimora

namespace chimora {
namespace {

using testing::runRenderer;
using testing::RunResult;
using testing::writeScratchFile;

TEST(RenderCliTest, EventsListsEachEventWithItsTimeAndMeaning) {
    // The repeat runs three passes, leaving at the break on the last one.
    const std::string song = writeScratchFile(".mml", "0t120 [c4/d8]3 e4x\r\n");
    const RunResult result = runRenderer("--events " + song);
    std::remove(song.c_str());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // At tempo 120, 48 ticks last 0.5 s, so 96 ticks a second; each pass of c4 and d8 is 72 ticks,
    // the third stops at the break after c4, so e4 starts at 72 + 72 + 48 = 192 ticks, 2.000 s,
    // and the end at 192 + 48 = 240. Each event is listed once as written, not once per pass.
    EXPECT_EQ(result.out, "channel      time   ticks  event\n"
                          "      0     0.000s       0  tempo 120\n"
                          "      0     0.000s       0  repeat start\n"
                          "      0     0.000s       0  note c4 48 ticks\n"
                          "      0     0.500s      48  repeat break\n"
                          "      0     0.500s      48  note d4 24 ticks\n"
                          "      0     0.750s      72  repeat end, 3 passes\n"
                          "      0     2.000s     192  note e4 48 ticks\n"
                          "      0     2.500s     240  end (x): the channel stops\n"
                          "      1                     (empty)\n"
                          "      2                     (empty)\n"
                          "      3                     (empty)\n"
                          "      4                     (empty)\n"
                          "      5                     (empty)\n"
                          "      6                     (empty)\n"
                          "      7                     (empty)\n");
}

TEST(RenderCliTest, WarningsGoToStderrQuietHidesThemAndStrictFails) {
    // The line ends with LF alone, which the renderer warns about.
    const std::string song = writeScratchFile(".mml", "0t120 v 10 cdex\n");
    const RunResult plain = runRenderer(song + " -o -");
    const RunResult quiet = runRenderer(song + " --quiet -o -");
    const RunResult strict = runRenderer(song + " --strict -o -");
    std::remove(song.c_str());
    EXPECT_EQ(plain.exitCode, 0);
    // The warning names the file and the line.
    EXPECT_NE(plain.err.find(".mml:1: warning: the line ends with LF alone"), std::string::npos)
        << plain.err;
    EXPECT_NE(plain.err.find("chimora-render: rendered "), std::string::npos) << plain.err;
    EXPECT_NE(plain.err.find(" dBFS"), std::string::npos) << "the summary gives the peak";
    EXPECT_EQ(quiet.exitCode, 0);
    // --quiet silences stderr altogether, the summary included.
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, plain.out) << "warnings never change the samples";
    // --strict turns the warning into a failure with code 1 before any sample is written.
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_EQ(strict.out, "") << "nothing is rendered";
}

TEST(RenderCliTest, UsageErrorsExitWithTwoInPlainWords) {
    const std::string song = writeScratchFile(".mml", "0cx\r\n");
    // The cases cover a misspelt option with its suggestion, an option missing its value, two song
    // files, an unknown output suffix, options that conflict or only go with --play, and the range
    // of --loops.
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {song + " --secnds 3 -o -", "unknown option '--secnds'; did you mean --seconds?"},
        {song + " -o - --seconds", "--seconds needs a number of seconds, e.g. --seconds 10"},
        {song + " -o - --seconds ten", "('ten' is not a number)"},
        {song + " " + song + " -o -", "only one song file"},
        {song, "no output given"},
        {"--chime noon -o -", "there is no chime 'noon'"},
        {song + " -o out.mp3", "cannot write '.mp3' files; its output formats are .wav"},
        {song + " --loops 2 --seconds 3 -o -", "--seconds and --loops both set the length"},
        {song + " --loops 0 -o -", "--loops needs a number of passes of 1 or more"},
        {song + " --loops 1.5 -o -", "('1.5' is not a whole number from 1 to 1000000)"},
        {"--chime hour --loops 2 -o -", "--loops applies to songs"},
        {song + " --fade -1 -o -", "('-1' is negative)"},
        {song + " --play --fade 2", "--fade shapes a file; it does not go with --play"},
        {song + " --watch -o -", "--watch goes with --play"},
        {"- --play --watch", "--watch needs a song file to watch"},
        {song + " --device null -o -", "--device goes with --play"},
        {song + " --events --loops 2", "leave out --chime, -o, --play, --seconds, --loops"},
    };
    for (const auto& item : cases) {
        const RunResult result = runRenderer(item.arguments);
        // Usage errors exit with 2, kept apart from the 1 that --strict gives.
        EXPECT_EQ(result.exitCode, 2) << item.arguments;
        EXPECT_NE(result.err.find(item.message), std::string::npos) << result.err;
    }
    std::remove(song.c_str());
    // --version and --help print to stdout and exit with 0.
    const RunResult version = runRenderer("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("chimora-render ", 0), 0u) << version.out;
    const RunResult help = runRenderer("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Examples:"), std::string::npos);
    EXPECT_NE(help.out.find("docs/mml.md"), std::string::npos);
}

} // namespace
} // namespace chimora
