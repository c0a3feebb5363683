// The yardstick of the renderer's speed: a straightforward per-sample renderer of the same
// rules, the tests' reference mixer (tests/engine/reference_mixer.cpp), which renders each
// channel frame by frame with every value read from and written to its record.
//
//   reference_render SONG.mml [SECONDS] > OUT.raw
//
// Writes the song's raw samples (signed 16-bit little-endian stereo, 44,100 Hz) to standard
// output: SECONDS seconds exactly, or until every channel has stopped, in whole blocks, at
// most 600 s; the very samples of `chimora-render SONG.mml [--seconds S] -o -`.
#include "engine.h"
#include "reference_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    using namespace chimora;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: reference_render SONG.mml [SECONDS] > OUT.raw\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "reference_render: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<std::uint8_t> song{std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>()};
    auto engine = std::make_unique<Engine>();
    engine->loadSong(song.data(), song.size());
    const bool untilSilent = argc == 2;
    // ceil(SECONDS x 44100), a product within a trillionth of a whole number taken as that
    // number, as the renderer counts --seconds.
    double frames = 600.0 * SAMPLE_RATE;
    if (!untilSilent) {
        frames = std::atof(argv[2]) * SAMPLE_RATE;
        const double nearest = std::nearbyint(frames);
        frames = std::fabs(frames - nearest) <= nearest * 1e-12 ? nearest : std::ceil(frames);
    }
    std::int16_t block[BLOCK_SAMPLES];
    for (double done = 0; done < frames;) {
        testing::referenceMixBlock(*engine, block, BLOCK_BYTES);
        const auto used = static_cast<std::size_t>(std::min<double>(BLOCK_FRAMES, frames - done));
        // The samples as they lie in memory: little-endian on the machines this runs on.
        if (std::fwrite(block, 4, used, stdout) != used) return 1;
        done += static_cast<double>(used);
        if (untilSilent && engine->countActiveChannels() == 0) break;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
