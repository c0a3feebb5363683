// The last resort for a render thread that did not end when asked, for instance one stuck in a
// device call that never returns: afterwards the thread no longer runs, or the process has
// ended. Windows terminates the thread; POSIX has no safe way to do that, so the process ends
// at once with exit code 0 and leaves the thread to the process's exit (nothing the program
// keeps is lost: the settings are written when they change). Window thread.
#pragma once

#include <thread>

namespace chimora {

void endUnendingThread(std::thread& thread);

} // namespace chimora
