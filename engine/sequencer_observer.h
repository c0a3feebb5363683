// What the sequencer tells whoever follows a channel's events without rendering it (the
// renderer's event listing, for one). The render thread's stepEvents takes no observer and
// compiles to the same code as if this did not exist.
#pragma once

#include <cstdint>

namespace chimora {

class SequencerObserver {
public:
    virtual ~SequencerObserver() = default;
    // The event [code, argument] at byte `position` of the channel's buffer is about to be
    // interpreted. Past the buffer's last slot the sequencer reads EV_STREAM_END, argument 0.
    virtual void eventRead(std::int32_t position, std::uint8_t code, std::uint8_t argument) = 0;
};

// The observer of the render path: it does nothing, and costs nothing.
struct NoSequencerObserver {
    void eventRead(std::int32_t, std::uint8_t, std::uint8_t) {}
};

} // namespace chimora
