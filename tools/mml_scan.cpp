// The engine's own compiler reads the text into a scratch buffer and tells which bytes it
// skipped and which commands found no number; nothing here knows the grammar.
#include "mml_scan.h"

#include "event_codes.h"
#include "mml_observer.h"

#include <string>

namespace chimora {

namespace {

class ScanRecorder final : public MmlObserver {
public:
    explicit ScanRecorder(std::vector<ScannedByte>& bytes) : bytes_(bytes) {}

    // The compiler reads an empty text's terminating zero too; only the text's bytes count.
    void byteSkipped(std::size_t position) override {
        if (position < bytes_.size()) bytes_[position].skipped = true;
    }
    void numberMissing(std::size_t position) override {
        if (position < bytes_.size()) bytes_[position].numberMissing = true;
    }

private:
    std::vector<ScannedByte>& bytes_;
};

} // namespace

std::vector<ScannedByte> scanMml(std::string_view text) {
    std::vector<ScannedByte> bytes(text.size());
    // The compiler reads a text up to its first zero byte; any byte after it does nothing.
    const std::size_t compiled = text.find('\0');
    for (std::size_t position = compiled; position < text.size(); ++position) {
        bytes[position].skipped = true;
    }
    const std::string terminated(text.substr(0, compiled));
    std::uint8_t scratch[EVENT_BUFFER_BYTES] = {};
    ScanRecorder recorder(bytes);
    compileMml(terminated.c_str(), scratch, recorder);
    return bytes;
}

} // namespace chimora
