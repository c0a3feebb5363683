// Qt ends the program with abort() when it cannot reach the display (DISPLAY naming a server
// that is not there), after messages about its platform plugins that would send the user
// looking in the wrong place. While a DisplayFailureGuard lives, around the construction of the
// QApplication, that fatal message ends the program instead with chimora's own message, which
// names the display and points to --headless, and with exit code 1, as a missing display does.
// Qt's other messages meanwhile are held, and passed on when the guard ends.
#pragma once

#include <string>

namespace chimora {

class DisplayFailureGuard {
public:
    DisplayFailureGuard();
    ~DisplayFailureGuard();
    DisplayFailureGuard(const DisplayFailureGuard&) = delete;
    DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;
};

// What chimora says when no window can be shown on the display that the environment names.
std::string unreachableDisplayMessage();

} // namespace chimora
