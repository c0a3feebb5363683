// std::thread runs on winpthreads here, which hands out the thread's Windows handle.
#include "unending_thread.h"

#include <pthread.h>
#include <windows.h>

namespace chimora {

void endUnendingThread(std::thread& thread) {
    TerminateThread(static_cast<HANDLE>(pthread_gethandle(thread.native_handle())), 0);
    // Joining a terminated winpthreads thread is not reliable; its handle goes with the process.
    thread.detach();
}

} // namespace chimora
