// The checks behind the warnings: the text line by line as an editor shows it, then the
// compiled channels and their timing over the first 26 seconds.
#include "song_warnings.h"

#include "block_render.h"
#include "engine.h"
#include "mml_scan.h"
#include "song_lines.h"
#include "song_start.h"
#include "song_timing.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace chimora {

namespace {

// The melody before the hour starts at second 30 and is stopped at second 56.
constexpr double MELODY_SECONDS = 26.0;

// One line as an editor counts lines, cut at each LF. text views the song's bytes, so they must
// outlive it. The CR of a CR LF is already cut from text, and endsWithLineFeedAlone is set only
// where an LF ends the line with no CR before it.
struct AuthorLine {
    std::size_t number = 0;
    std::string_view text; // without its line end
    bool endsWithLineFeedAlone = false;
    bool hasLoneCarriageReturn = false;
};

// Walks from LF to LF. A last piece without an LF still makes a line, with its flag false, and a
// trailing LF adds no empty line. Example: "0c\r\n1d\n" gives "0c" (flag false) and "1d" (flag
// true); an empty song gives no lines.
std::vector<AuthorLine> splitAuthorLines(std::string_view song) {
    std::vector<AuthorLine> lines;
    std::size_t start = 0;
    while (start < song.size()) {
        const std::size_t feed = song.find('\n', start);
        const std::size_t end = feed == std::string_view::npos ? song.size() : feed;
        AuthorLine line;
        line.number = lines.size() + 1;
        line.text = song.substr(start, end - start);
        if (feed != std::string_view::npos) {
            line.endsWithLineFeedAlone = line.text.empty() || line.text.back() != '\r';
            if (!line.endsWithLineFeedAlone) line.text.remove_suffix(1);
        }
        // Checked after the CR of a CR LF is cut, so only stray CRs count, including one that ends
        // a last line without an LF.
        line.hasLoneCarriageReturn = line.text.find('\r') != std::string_view::npos;
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool isBlank(char byte) { return byte == ' ' || byte == '\t'; }

class Checker {
public:
    explicit Checker(std::vector<SongWarning>& warnings) : warnings_(warnings) {}

    void add(std::size_t line, std::string text) { warnings_.push_back({line, std::move(text)}); }

    // Reports only the first line with either fault and then stops, so one warning stands for the
    // whole file. On that line, LF alone is named before a lone CR.
    void lineEnds(const std::vector<AuthorLine>& lines) {
        for (const AuthorLine& line : lines) {
            if (line.endsWithLineFeedAlone) {
                add(line.number, "the line ends with LF alone; the clock ends lines only at CR LF, "
                                 "so it reads this line and the next as one. Convert the file "
                                 "with: sed -i 's/\\r*$/\\r/' FILE");
                return;
            }
            if (line.hasLoneCarriageReturn) {
                add(line.number, "a CR without LF: the clock skips the byte after every CR, so "
                                 "the next line loses its first character");
                return;
            }
        }
    }

    // A line starting with 8 or 9 is always named. An indented line is named only when its first
    // non-blank byte is a channel digit, so indented prose gets no warning.
    void lineStart(const AuthorLine& line) {
        const std::string_view text = line.text;
        if (text.empty()) return;
        if (text[0] == '8' || text[0] == '9') {
            add(line.number, std::string("there is no channel ") + text[0] +
                                 " (channels are 0 to 7); the clock reads the line as a comment");
        } else if (isBlank(text[0])) {
            const std::size_t first = text.find_first_not_of(" \t");
            if (first != std::string_view::npos &&
                isChannelDigit(static_cast<std::uint8_t>(text[first]))) {
                add(line.number, "the line starts with a blank, so the clock reads it as a "
                                 "comment; remove the blank to play it on channel " +
                                     std::string(1, text[first]));
            }
        }
    }

    // Looks only at bytes the scan marks skipped. It indexes scanned by byte, so scanMml must give
    // an entry for each byte. Each kind of warning is given at most once per line, at its first
    // column.
    void channelText(const AuthorLine& line) {
        const std::string_view mml = line.text.substr(1);
        const std::vector<ScannedByte> scanned = scanMml(mml);
        bool reportedUnknown = false;
        bool reportedBlank = false;
        bool reportedDigit = false;
        bool reportedHighByte = false;
        for (std::size_t i = 0; i < mml.size(); ++i) {
            if (!scanned[i].skipped) continue;
            const auto byte = static_cast<unsigned char>(mml[i]);
            // Columns count from 1 and the channel digit was cut off, hence i + 2. In "0c4Z" the Z
            // is at i 2, which is column 4.
            const std::string where = "column " + std::to_string(i + 2) + ": ";
            if (byte >= 128) {
                if (!reportedHighByte) {
                    add(line.number, where + "a byte above 127 (non-ASCII text) in a channel line "
                                             "is read byte by byte and may act as a command; "
                                             "put text in comment lines");
                }
                reportedHighByte = true;
            } else if (byte >= '0' && byte <= '9') {
                // A run of digits is judged by what stands before the run.
                std::size_t back = i;
                // Steps back over skipped digits only; a digit that the scan used as a number ends
                // the walk.
                while (back > 0 && scanned[back - 1].skipped && mml[back - 1] >= '0' &&
                       mml[back - 1] <= '9') {
                    --back;
                }
                const std::size_t digits = back;
                while (back > 0 && isBlank(mml[back - 1])) --back;
                // digits is where the run starts. afterBlank means blanks separate the run from a
                // byte marked numberMissing: in "o 4", if o is so marked, the warning names 'o'.
                // afterUnknown means the byte just before the run was itself skipped and gets its
                // own warning. The lone-digit warning fires only at the run's first digit, where
                // digits == i.
                const bool afterBlank =
                    back < digits && back > 0 && scanned[back - 1].numberMissing;
                const bool afterUnknown = back == digits && back > 0 && scanned[back - 1].skipped;
                if (afterBlank && !reportedBlank) {
                    add(line.number, where + "a blank between '" + std::string(1, mml[back - 1]) +
                                         "' and its number: the command takes its default and "
                                         "the number is skipped; write them together");
                    reportedBlank = true;
                } else if (!afterBlank && !afterUnknown && !reportedDigit && digits == i) {
                    add(line.number, where + "the digit '" + std::string(1, mml[i]) +
                                         "' is skipped: the command before it takes no number or "
                                         "has read its number (two digits at most, three after t)");
                    reportedDigit = true;
                }
            } else if (byte > ' ' && byte < 127 && !reportedUnknown) {
                // Reached only for printable ASCII that is neither a digit nor a space. Control
                // bytes and DEL give no warning.
                add(line.number, where + unknownCharacter(mml[i]));
                reportedUnknown = true;
            }
        }
    }

private:
    // Picks the advice by class: upper-case letters, then the three signs that follow a note
    // letter, then anything else.
    static std::string unknownCharacter(char byte) {
        const std::string quoted = "'" + std::string(1, byte) + "'";
        if (byte >= 'A' && byte <= 'Z') {
            return quoted + " is no command and is skipped: commands are lower case (only L, "
                            "the loop point, and D, the detune, are upper case)";
        }
        if (byte == '+' || byte == '-' || byte == '.') {
            return quoted + " is skipped: accidentals and dots follow the note letter in the "
                            "order letter, +, -, length, dots (c+4.)";
        }
        return quoted + " is no command and is skipped";
    }

    std::vector<SongWarning>& warnings_;
};

struct ChannelFacts {
    std::size_t firstLine = 0; // 0 when no line gives the channel text
    bool hasText = false;
    bool hasNote = false;
    bool hasEnd = false;
    // Whether a note or rest follows the loop point (L, or the start without one). Without
    // one, the sequencer stops the channel at its second pass through the end instead of
    // looping, so the channel ends even without x.
    bool loopTakesTime = false;
};

// Channel text as the clock splits the file (song_lines.h). Each channel's first line is named
// as an editor counts lines.
std::array<ChannelFacts, CHANNEL_COUNT> channelFacts(std::string_view song, const Engine& engine) {
    // Works in two passes: first the file's channel lines as the clock splits them, then each
    // compiled event buffer. A channel that no line names keeps firstLine 0 and hasText false.
    std::array<ChannelFacts, CHANNEL_COUNT> facts{};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(song.data());
    forEachChannelLine(bytes, song.size(), [&](int number, std::size_t start, std::size_t length) {
        ChannelFacts& channel = facts[static_cast<std::size_t>(number)];
        if (channel.firstLine == 0) {
            const auto lineStart = static_cast<std::ptrdiff_t>(start - 1);
            channel.firstLine = 1 + static_cast<std::size_t>(
                                        std::count(song.begin(), song.begin() + lineStart, '\n'));
        }
        const std::string_view text = song.substr(start, length);
        if (text.find_first_not_of(" \t\n") != std::string_view::npos) channel.hasText = true;
    });
    for (std::size_t channel = 0; channel < facts.size(); ++channel) {
        const std::uint8_t* events = engine.eventBuffers[channel];
        // Events are byte pairs, code first. The walk ends at EV_STREAM_END, at EV_END, or when no
        // whole pair is left. Any code up to EV_LAST_NOTE, 0 included, sets loopTakesTime, while
        // hasNote needs a code of 1 or more. A later EV_LOOP_POINT clears loopTakesTime, so note,
        // loop point, end gives false.
        for (int offset = 0; offset + 1 < EVENT_BUFFER_BYTES; offset += 2) {
            const std::uint8_t code = events[offset];
            if (code == EV_STREAM_END) break;
            if (code >= 1 && code <= EV_LAST_NOTE) facts[channel].hasNote = true;
            if (code <= EV_LAST_NOTE) facts[channel].loopTakesTime = true;
            if (code == EV_LOOP_POINT) facts[channel].loopTakesTime = false;
            if (code == EV_END) {
                facts[channel].hasEnd = true;
                break;
            }
        }
    }
    return facts;
}

// Compiles the song on a fresh engine, then warns for each channel and then for the whole song.
// The timing check steps this engine's sequencers, so the engine serves this call only.
void compiledChecks(const std::vector<std::uint8_t>& song, Checker& checker) {
    const auto engine = std::make_unique<Engine>();
    startSongFile(*engine, song, 1.0);
    const auto facts = channelFacts(
        std::string_view(reinterpret_cast<const char*>(song.data()), song.size()), *engine);
    bool anyNote = false;
    bool endless = false;
    for (std::size_t channel = 0; channel < facts.size(); ++channel) {
        const ChannelFacts& fact = facts[channel];
        anyNote = anyNote || fact.hasNote;
        const std::string name = "channel " + std::to_string(channel);
        if (fact.hasText && !fact.hasNote) {
            checker.add(fact.firstLine, name + " has text but no note; it stays silent");
        }
        if (fact.hasNote && !fact.hasEnd && fact.loopTakesTime) {
            checker.add(fact.firstLine, name + " has no x, so it never ends: it loops from L (or "
                                               "from its start) until the clock stops it");
            endless = true;
        }
    }
    if (!anyNote) {
        checker.add(0, "the song has no note on any channel: it makes no sound");
        return;
    }
    // An endless channel would not finish within the limit either, so the timing check would only
    // repeat that channel's warning for the whole song.
    if (endless) return;
    // Whether a channel still plays after the blocks of 26 seconds: found from the sequencer
    // alone, so that the song is rendered once, for its output.
    const auto blocks = static_cast<std::uint64_t>(blocksCovering(MELODY_SECONDS));
    // With passes 0 there is no pass limit, so each channel runs until it stops. An empty result
    // means some channel passed the limit or had a step length that countsExactly rejects.
    if (!framesUntilPlayedThrough(*engine, 0, blocks * BLOCK_FRAMES)) {
        checker.add(0, "the song still plays 26 seconds after its start; before the hour the "
                       "clock cuts it off there (second 56)");
    }
}

} // namespace

// Warnings come in order: the byte-order mark, then line ends, then each line's start and channel
// text in line order, then the compiled checks.
std::vector<SongWarning> findSongWarnings(const std::vector<std::uint8_t>& song) {
    std::vector<SongWarning> warnings;
    Checker checker(warnings);
    std::string_view text(reinterpret_cast<const char*>(song.data()), song.size());
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        checker.add(1, "the file starts with a byte-order mark, so the clock reads line 1 as a "
                       "comment; save the file without it");
    }
    const std::vector<AuthorLine> lines = splitAuthorLines(text);
    checker.lineEnds(lines);
    for (const AuthorLine& line : lines) {
        checker.lineStart(line);
        if (!line.text.empty() && isChannelDigit(static_cast<std::uint8_t>(line.text[0])))
            checker.channelText(line);
    }
    compiledChecks(song, checker);
    return warnings;
}

std::string warningLine(const std::string& songName, const SongWarning& warning) {
    std::string line = songName;
    if (warning.line != 0) line += ':' + std::to_string(warning.line);
    return line + ": warning: " + warning.text;
}

} // namespace chimora
