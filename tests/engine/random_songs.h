// Random songs for the engine's equivalence tests: seeded, the same on every platform, and
// touching every voice feature.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace chimora::testing {

// The seeded generator's integers are the same on every platform; only its own operator() is
// used, never a library distribution.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : generator_(seed) {}
    int below(int bound) { return static_cast<int>(generator_() % static_cast<unsigned>(bound)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::mt19937 generator_;
};

// One channel of MML touching every voice feature: all instrument families, envelopes,
// sweeps, vibrato, detune, transposition, filter, pan, ties, nested repeats with breaks and a
// loop point. Lengths stay short so that a few seconds hold many events.
std::string randomChannelText(Dice& dice);

// A song file of such channels (now and then one left out), CR LF line ends.
std::string randomSong(Dice& dice);

} // namespace chimora::testing
