// Every operation on the shared engine, each under the engine lock.
#include "locked_engine.h"

#include "song_start.h"

#include <vector>

namespace chimora {

// Without a deferral the song starts at once under the lock and reads the caller's bytes in place,
// so the span only has to live through this call.
void LockedEngine::startSongFile(std::span<const std::uint8_t> fileBytes, double gain) {
    if (deferral_ == nullptr) {
        const std::lock_guard<std::mutex> lock(engineLock);
        chimora::startSongFile(engine_, fileBytes, gain);
        return;
    }
    // A deferred start keeps its own copy of the file's bytes.
    change([bytes = std::vector<std::uint8_t>(fileBytes.begin(), fileBytes.end()),
            gain](Engine& engine) { chimora::startSongFile(engine, bytes, gain); });
}

void LockedEngine::startChime(ChimeName chime) {
    change([chime](Engine& engine) { chimora::startChime(engine, chime); });
}

void LockedEngine::stopAllChannels() {
    change([](Engine& engine) { engine.stopAllChannels(); });
}

// Never deferred: the count is read under the lock from the engine as it is now, so changes still
// waiting in a deferral are not reflected in it.
std::uint8_t LockedEngine::countActiveChannels() {
    const std::lock_guard<std::mutex> lock(engineLock);
    return engine_.countActiveChannels();
}

void LockedEngine::setMasterGain(double gain) {
    change([gain](Engine& engine) { engine.setMasterGain(gain); });
}

// Both text operations skip the deferral and go straight to the engine under the lock, even while
// a deferral is set.
void LockedEngine::makeAllTextsEmpty() {
    const std::lock_guard<std::mutex> lock(engineLock);
    engine_.makeAllTextsEmpty();
}

void LockedEngine::releaseAllTexts() {
    const std::lock_guard<std::mutex> lock(engineLock);
    engine_.releaseAllTexts();
}

// deferral_ is read without the lock, since only the window thread sets or reads it; the lock is
// taken only when the change runs here.
void LockedEngine::change(std::function<void(Engine&)> change) {
    if (deferral_ != nullptr) {
        deferral_->defer(std::move(change));
        return;
    }
    const std::lock_guard<std::mutex> lock(engineLock);
    change(engine_);
}

// The lock covers the whole block, so a change waits until the block is mixed and then lands
// between two blocks.
void LockedEngine::mixBlock(std::int16_t* block, std::int32_t lengthBytes) {
    const std::lock_guard<std::mutex> lock(engineLock);
    engine_.mixBlock(block, lengthBytes);
}

} // namespace chimora
