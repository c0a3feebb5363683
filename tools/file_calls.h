// The few file calls that differ between Linux and Windows (posix/ or win32/, picked by CMake).
// Everything else uses the descriptor calls that both have: read, write, lseek, close.
#pragma once

#include <string>

namespace chimora {

// Each returns a descriptor, or -1 with errno set.
int openForReading(const std::string& path);
int openExistingForWriting(const std::string& path);
// Creates the file only if nothing, not even a dangling link, has that name (EEXIST
// otherwise), with the permissions the user's umask gives new files.
int createNewFile(const std::string& path);

// Whether the path is, or leads through links to, a descriptor of a process (/dev/stdout,
// /proc/self/fd/1, /dev/fd/3). Opening it opens whatever that descriptor has open, a pipe or a
// file under any name, so the output must be written through it and never replaced.
bool namesOpenDescriptor(const std::string& path);

// Bytes pass through the descriptor unchanged (Windows would otherwise turn CR LF into LF).
void useBinaryMode(int fd);

// True when both paths name one existing file, however each is spelled (other folder names,
// links), by the identity the system gives the file; false when either cannot be looked up.
bool isSameFile(const std::string& first, const std::string& second);

} // namespace chimora
