// The random songs' generator.
#include "random_songs.h"

#include "engine.h"

namespace chimora::testing {

// Builds one channel's MML text: a tempo from 60 to 255, a loop marker "L" half the time, then 10
// to 60 random tokens. Brackets are opened only while fewer than three are open, so repeats nest
// at most three deep, and any still open after the loop are closed with "]2".
std::string randomChannelText(Dice& dice) {
    std::string text = "t" + std::to_string(dice.between(60, 255));
    // Seventeen instruments, matching the below(17) index further down.
    const int instruments[] = {0, 3, 17, 31, 32, 48, 56, 60, 64, 65, 70, 79, 80, 81, 88, 96, 99};
    const char notes[] = "cdefgab";
    int openRepeats = 0;
    if (dice.chance(50)) text += "L";
    const int length = dice.between(10, 60);
    for (int token = 0; token < length; ++token) {
        // Cases 0 to 18 each write one kind of token; every other draw falls to the default and
        // writes a note, so notes come up more often than any single command.
        switch (dice.below(22)) {
        case 0: text += "@" + std::to_string(instruments[dice.below(17)]); break;
        case 1: text += "o" + std::to_string(dice.between(1, 7)); break;
        case 2: text += dice.chance(50) ? ">" : "<"; break;
        case 3: text += "v" + std::to_string(dice.between(0, 15)); break;
        case 4: text += dice.chance(50) ? "(" : ")"; break;
        case 5: text += "p" + std::to_string(dice.between(1, 15)); break;
        case 6: text += "q" + std::to_string(dice.between(1, 9)); break;
        case 7:
            text += "h" + std::to_string(dice.between(0, 99)) + "i" +
                    std::to_string(dice.between(0, 99)) + "j" + std::to_string(dice.between(0, 99));
            break;
        case 8:
            // Wave values stay within 0 to 99 except for one draw in ten, which goes up to 255.
            text += "w" +
                    std::to_string(dice.chance(10) ? dice.between(100, 255) : dice.between(0, 99));
            break;
        case 9:
            text += "m" + std::to_string(dice.between(0, 40)) + "n" +
                    std::to_string(dice.between(0, 3));
            break;
        case 10:
            text +=
                "s" + std::string(dice.chance(50) ? "-" : "") + std::to_string(dice.between(0, 60));
            break;
        case 11:
            text +=
                "D" + std::string(dice.chance(50) ? "-" : "") + std::to_string(dice.between(0, 99));
            break;
        case 12:
            text +=
                "_" + std::string(dice.chance(50) ? "-" : "") + std::to_string(dice.between(0, 12));
            break;
        // Lengths are powers of two from 1 to 32, so none of them ever gets dotted.
        case 13: text += "l" + std::to_string(1 << dice.below(6)); break;
        case 14: text += "r" + std::to_string(1 << dice.below(6)); break;
        case 15:
            if (openRepeats < 3) {
                text += "[";
                ++openRepeats;
            }
            break;
        case 16:
            if (openRepeats > 0) {
                // The closing count can be 0, which is the ']0' form.
                text += "]" + std::to_string(dice.between(0, 4));
                --openRepeats;
            }
            break;
        case 17:
            // A '/' is written only inside an open repeat, never at the top level.
            if (openRepeats > 0) text += "/";
            break;
        case 18: text += "&"; break;
        default:
            text += notes[dice.below(7)];
            // Optional note lengths run from 4 to 32, each a power of two.
            if (dice.chance(40)) text += std::to_string(1 << dice.between(2, 5));
            if (dice.chance(20)) text += "&";
            break;
        }
    }
    while (openRepeats-- > 0) text += "]2";
    return text;
}

// Joins one line per channel, each starting with its channel number and ending with "\r\n".
std::string randomSong(Dice& dice) {
    std::string song;
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        if (dice.chance(10)) continue; // a silent channel now and then
        song += std::to_string(channel) + randomChannelText(dice) + "\r\n";
    }
    return song;
}

} // namespace chimora::testing
