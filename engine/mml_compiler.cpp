// The MML compiler: one left-to-right pass over a channel's text, writing two-byte events into
// the channel's buffer and keeping the stream terminated after every event.
#include "engine.h"
#include "mml_observer.h"

#include <cstring>

namespace chimora {

namespace {

// A "t" with no digits after it writes this value, which sets the tempo back to the one a channel
// starts with.
constexpr std::uint8_t TEMPO_WITHOUT_DIGITS = 165; // the tempo a channel starts with

bool isDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

// pos_ is the text byte being read and write_ is the byte offset of the next event slot. A command
// that takes arguments moves pos_ onto the last byte it used, and run then steps past it.
// Templating on the observer lets the calls to NoMmlObserver cost nothing.
template <typename Observer> class MmlCompiler {
public:
    MmlCompiler(std::uint8_t* buffer, const std::uint8_t* text, Observer& observer)
        : buffer_(buffer), text_(text), observer_(observer) {}

    // write_ is capped after every command, so once the buffer is full each further event
    // overwrites the slot at LAST_EVENT_SLOT.
    void run(std::size_t length) {
        // The body runs at least once: an empty text is read as its terminating zero byte.
        do {
            command(text_[pos_]);
            ++pos_;
            if (write_ > LAST_EVENT_SLOT) write_ = LAST_EVENT_SLOT;
        } while (pos_ < length);
    }

private:
    // Lookahead relies on the terminating NUL: at the last character next() reads 0, which is no
    // digit or sign, so reading stops there.
    std::uint8_t next() const { return text_[pos_ + 1]; }

    bool consumeIf(std::uint8_t byte) {
        if (next() != byte) return false;
        ++pos_;
        return true;
    }

    // Reads up to `maxDigits` digits after the current byte; false when none follows.
    bool readNumber(int& value, int maxDigits = 2) {
        // For "c123" this reads 12 and leaves pos_ on the "2", so the "3" is then read as a
        // command of its own and skipped.
        if (!isDigit(next())) return false;
        value = 0;
        for (int digits = 0; digits < maxDigits && isDigit(next()); ++digits) {
            value = value * 10 + (next() - '0');
            ++pos_;
        }
        return true;
    }

    int numberOr(int fallback) {
        int value = fallback;
        // pos_ is still on the command letter when no digit followed.
        if (!readNumber(value)) observer_.numberMissing(pos_);
        return value;
    }

    void emit(std::uint8_t code, std::uint8_t argument) {
        buffer_[write_ + 1] = argument;
        emitWithoutArgument(code);
    }

    // Writes the code and the terminator after it; the argument byte keeps what it held.
    void emitWithoutArgument(std::uint8_t code) {
        // The terminator after each event keeps the stream ended at every point of the compile.
        buffer_[write_] = code;
        buffer_[write_ + 2] = EV_STREAM_END;
        write_ += 2;
    }

    void command(std::uint8_t byte);
    void noteOrRest(std::uint8_t byte);
    void tempo();
    void octave();
    void signedValue(std::uint8_t code);
    void tie();
    static int clamp(int value, int low, int high) {
        return value < low ? low : (value > high ? high : value);
    }

    std::uint8_t* buffer_;
    const std::uint8_t* text_;
    Observer& observer_;
    std::size_t pos_ = 0;
    int write_ = 0;
    int octaveBase_ = 48;    // octave 4
    int defaultLength_ = 24; // an eighth note
};

template <typename Observer> void MmlCompiler<Observer>::command(std::uint8_t byte) {
    // clang-format off
    switch (byte) {
    case 'c': case 'd': case 'e': case 'f': case 'g': case 'a': case 'b': case 'r':
        noteOrRest(byte);
        break;
    case 't': tempo(); break;
    case 'o': octave(); break;
    // The "o" command can set 108 (o9), but ">" caps at 84, so ">" after o9 lowers the base to 84.
    case '>': octaveBase_ = octaveBase_ + 12 > 84 ? 84 : octaveBase_ + 12; break;
    case '<': octaveBase_ = octaveBase_ - 12 < 0 ? 0 : octaveBase_ - 12; break;
    case 'l': {
        const int value = numberOr(8);
        // Ticks per whole note are 192: l8 gives 24, l3 gives 64, l7 gives 27 after integer
        // division, and l0 is read as l1.
        defaultLength_ = 192 / (value == 0 ? 1 : value);
        break;
    }
    // clang-format on
    case '%': defaultLength_ = numberOr(24); break;
    // Only two digits are read, so v99 is clamped to 15.
    case 'v': emit(EV_VOLUME, static_cast<std::uint8_t>(clamp(numberOr(13), 0, 15))); break;
    case '(': emit(EV_VOLUME_STEP, 0); break;
    case ')': emit(EV_VOLUME_STEP, 1); break;
    case 'p': emit(EV_PAN, static_cast<std::uint8_t>(clamp(numberOr(8), 1, 15))); break;
    case 'q': {
        std::uint8_t gate = 8;
        // Exactly one digit from 1 to 9 is taken. For "q0" the gate is 8, the number is reported
        // missing, and the "0" is then skipped as a byte.
        if (next() >= '1' && next() <= '9') {
            gate = next() - '0';
            ++pos_;
        } else {
            observer_.numberMissing(pos_);
        }
        emit(EV_GATE, gate);
        break;
    }
    // These arguments are written as read, 0..99, with no clamp.
    case 'h': emit(EV_ATTACK, static_cast<std::uint8_t>(numberOr(99))); break;
    case 'i': emit(EV_DECAY, static_cast<std::uint8_t>(numberOr(0))); break;
    case 'j': emit(EV_SUSTAIN, static_cast<std::uint8_t>(numberOr(0))); break;
    case 'w': emit(EV_FILTER, static_cast<std::uint8_t>(numberOr(84))); break;
    case '@': emit(EV_INSTRUMENT, static_cast<std::uint8_t>(numberOr(0))); break;
    case 'm': emit(EV_VIBRATO, static_cast<std::uint8_t>(numberOr(0))); break;
    case 'n': emit(EV_VIBRATO_DELAY, static_cast<std::uint8_t>(numberOr(0))); break;
    case 's': signedValue(EV_SWEEP); break;
    case 'D': signedValue(EV_DETUNE); break;
    case '_': signedValue(EV_TRANSPOSE); break;
    // The argument byte is not written, so it keeps whatever the buffer held there before.
    case '[': emitWithoutArgument(EV_REPEAT_START); break;
    case ']': emit(EV_REPEAT_END, static_cast<std::uint8_t>(numberOr(2))); break;
    case '/':
    case ':': emitWithoutArgument(EV_REPEAT_BREAK); break;
    case 'L': emit(EV_LOOP_POINT, 0); break;
    case '&': tie(); break;
    case 'x': emitWithoutArgument(EV_END); break;
    default: observer_.byteSkipped(pos_); break; // every other byte is skipped
    }
}

template <typename Observer> void MmlCompiler<Observer>::noteOrRest(std::uint8_t letter) {
    static const char semitones[] = "c d ef g a br";
    // The index of the letter gives the semitone: c 0, d 2, e 4, f 5, g 7, a 9, b 11. For example,
    // o4 e gives 48 + 4 = 52.
    const int semitone = static_cast<int>(std::strchr(semitones, letter) - semitones);
    std::uint8_t code = letter == 'r' ? 0 : static_cast<std::uint8_t>(octaveBase_ + semitone);
    // "+" is checked before "-", so "c+-" cancels out, while in "c-+" the "+" is left to be read
    // as a command byte and skipped.
    if (consumeIf('+')) ++code;
    if (consumeIf('-')) --code;
    int length = defaultLength_;
    int value = 0;
    // c4.. gives 48 + 24 + 12 = 84 ticks, while c1.. gives 192 + 96 + 48 = 336, which is stored as
    // 80.
    if (readNumber(value)) length = 192 / (value == 0 ? 1 : value);
    // Both dots add halves of the undotted length; the byte keeps the sum modulo 256.
    const int undotted = length;
    if (consumeIf('.')) {
        length += undotted / 2;
        if (consumeIf('.')) length += undotted / 4;
    }
    emit(code, static_cast<std::uint8_t>(length));
}

template <typename Observer> void MmlCompiler<Observer>::tempo() {
    int value = 0;
    // Up to three digits are read: t300 becomes 44, and t10 is raised to 15.
    if (!readNumber(value, 3)) {
        observer_.numberMissing(pos_);
        emit(EV_TEMPO, TEMPO_WITHOUT_DIGITS);
        return;
    }
    value %= 256;
    emit(EV_TEMPO, static_cast<std::uint8_t>(value < 15 ? 15 : value));
    // The fraction is in hundredths: "t120.5" gives 50 and "t120.05" gives 5. A dot with no digit
    // after it is consumed, and the next byte is read as a command.
    if (!consumeIf('.') || !isDigit(next())) return;
    int fraction = (next() - '0') * 10;
    ++pos_;
    if (isDigit(next())) {
        fraction += next() - '0';
        ++pos_;
    }
    emit(EV_TEMPO_FRACTION, static_cast<std::uint8_t>(fraction));
}

template <typename Observer> void MmlCompiler<Observer>::octave() {
    // The byte after "o" is always consumed. Bytes 128..255 count as below "0".
    const auto byte = static_cast<std::int8_t>(next());
    ++pos_;
    if (byte < '0') {
        octaveBase_ = 0;
    } else if (byte > '9') {
        // Any byte above "9", such as "A", selects octave 9.
        octaveBase_ = 108;
    } else {
        octaveBase_ = 12 * (byte - '0');
    }
}

template <typename Observer> void MmlCompiler<Observer>::signedValue(std::uint8_t code) {
    // A "+" after a "-" cancels it. "s-+5" gives 5, and "s+-5" finds no digit after the "+" and
    // writes 0. A negative value is stored as its two's complement byte: -5 becomes 251.
    bool minus = consumeIf('-');
    if (consumeIf('+')) minus = false;
    int value = 0;
    if (!readNumber(value)) {
        observer_.numberMissing(pos_);
    } else if (minus) {
        value = -value;
    }
    emit(code, static_cast<std::uint8_t>(static_cast<std::int8_t>(value)));
}

template <typename Observer> void MmlCompiler<Observer>::tie() {
    // For "c&d" the buffer becomes tie, c, d. The sequencer then reads the tie before c and holds
    // c's gate into the d.
    if (write_ == 0) return; // nothing written yet to tie
    // The event written last moves one slot on; its old slot takes the tie.
    buffer_[write_] = buffer_[write_ - 2];
    buffer_[write_ + 1] = buffer_[write_ - 1];
    buffer_[write_ - 2] = EV_TIE;
    buffer_[write_ - 1] = 0;
    buffer_[write_ + 2] = EV_STREAM_END;
    write_ += 2;
}

template <typename Observer>
void compileInto(std::uint8_t* buffer, const char* text, Observer& observer) {
    // The text must end with a NUL, since length comes from strlen and lookahead may read the
    // terminator.
    MmlCompiler<Observer> compiler(buffer, reinterpret_cast<const std::uint8_t*>(text), observer);
    compiler.run(std::strlen(text));
}

} // namespace

void Engine::compileChannel(int channel, const char* text) {
    // A channel whose sequencer runs, or a number outside the channels, leaves the buffer
    // untouched, so events are never rewritten during play.
    if (!isChannelNumber(channel) || channels[channel].active) return;
    NoMmlObserver none;
    compileInto(channels[channel].events, text, none);
}

void compileMml(const char* text, std::uint8_t* buffer, MmlObserver& observer) {
    compileInto(buffer, text, observer);
}

} // namespace chimora
