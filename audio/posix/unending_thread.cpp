// Freeing the engine or the device under a thread that may wake up later would crash at exit;
// ending the process before any destructor runs is the one clean way out.
#include "unending_thread.h"

#include <unistd.h>

#include <cstdio>

namespace chimora {

void endUnendingThread(std::thread&) {
    std::fputs("chimora: the sound device did not let the render thread end; exiting without it\n",
               stderr);
    std::fflush(nullptr);
    _exit(0);
}

} // namespace chimora
