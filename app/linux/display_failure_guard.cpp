// The guard installs a Qt message handler for its lifetime. Messages may come from any thread,
// so the held ones are kept under a mutex.
#include "display_failure_guard.h"

#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace chimora {
namespace {

// A Qt message kept until the guard ends. The category is copied into a std::string because the
// context's pointer need not outlive the handler call.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

std::mutex heldMutex;
std::vector<HeldMessage> held;
// The handler in place before the guard. It is restored and handed the held messages when the
// guard ends, and may be null.
QtMessageHandler previousHandler = nullptr;

void holdOrExit(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // A fatal message, which Qt would follow with abort(), ends the program here with chimora's
    // message and code 1. std::_Exit runs no atexit handlers or static destructors.
    if (type == QtFatalMsg) {
        std::cerr << unreachableDisplayMessage() << std::endl;
        std::_Exit(1);
    }
    const std::lock_guard<std::mutex> lock(heldMutex);
    held.push_back({type, context.category != nullptr ? context.category : "", text});
}

} // namespace

std::string unreachableDisplayMessage() {
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        // Unset or empty variables are left out, so with none of them set the parentheses stay
        // empty.
        if (value == nullptr || value[0] == '\0') continue;
        named += std::string(named.empty() ? "" : ", ") + variable + "=" + value;
    }
    return "chimora: cannot open the window: the display (" + named +
           ") cannot be reached; 'chimora --headless' plays the signals without a window";
}

DisplayFailureGuard::DisplayFailureGuard() { previousHandler = qInstallMessageHandler(holdOrExit); }

DisplayFailureGuard::~DisplayFailureGuard() {
    qInstallMessageHandler(previousHandler);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard<std::mutex> lock(heldMutex);
        // The messages are swapped out under the lock and replayed outside it, so the mutex is
        // free while the previous handler runs.
        messages.swap(held);
    }
    for (const HeldMessage& message : messages) {
        // The rebuilt context carries only the category, since file, line and function were not
        // kept.
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        if (previousHandler != nullptr) {
            previousHandler(message.type, context, message.text);
        } else {
            std::cerr << message.text.toStdString() << std::endl;
        }
    }
}

} // namespace chimora
