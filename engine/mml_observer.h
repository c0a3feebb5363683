// What the MML compiler tells whoever wants to know how it read a text (the renderer's song
// warnings, for one). compileChannel takes no observer and compiles to the same code as if this
// did not exist.
#pragma once

#include <cstddef>
#include <cstdint>

namespace chimora {

class MmlObserver {
public:
    virtual ~MmlObserver() = default;
    // The byte at `position` of the text is no command and was skipped.
    virtual void byteSkipped(std::size_t position) = 0;
    // The command at `position` (its letter, or the last sign after it) could take a number,
    // found no digit and took its default.
    virtual void numberMissing(std::size_t position) = 0;
};

// The observer of compileChannel: it does nothing, and costs nothing.
struct NoMmlObserver {
    void byteSkipped(std::size_t) {}
    void numberMissing(std::size_t) {}
};

// Compiles a NUL-terminated MML text exactly as compileChannel does, into `buffer` (at least
// EVENT_BUFFER_BYTES bytes) instead of a channel's, telling `observer` how it read the text.
void compileMml(const char* text, std::uint8_t* buffer, MmlObserver& observer);

} // namespace chimora
