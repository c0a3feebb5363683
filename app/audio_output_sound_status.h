// The sound watch's view of the program's audio output.
#pragma once

#include "audio_output.h"
#include "sound_watch.h"

namespace chimora {

class AudioOutputSoundStatus final : public SoundStatus {
public:
    explicit AudioOutputSoundStatus(AudioOutput& output) : output_(output) {}
    std::string soundProblem() const override { return output_.deviceProblem(); }
    void retrySoundNow() override { output_.retrySoundNow(); }

private:
    AudioOutput& output_;
};

} // namespace chimora
