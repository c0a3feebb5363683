// Whole-file reading and crash-safe replacement of small text files (the settings file).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace chimora {

// The file's bytes. A missing file reads as empty text; an entry that cannot be read, or is no
// regular file, gives nothing, so that a caller never mistakes it for an empty one and overwrites
// it.
std::optional<std::string> readTextFile(const std::string& path);

// The file that a write to `path` changes: a symbolic link is followed, also one whose target
// does not exist yet, which the write then creates, so that the link itself is kept (as the
// Windows file calls do with a path). Nothing when the links go round in a circle.
std::optional<std::string> linkTargetOf(const std::string& path);

// An exclusive lock on the folder that holds `file`, from construction to destruction, so that
// two processes' read-change-write of a file in it cannot interleave. The folder is locked
// rather than the file, since every write renames a new file over the old one. Where the
// folder cannot be locked, the holder goes on without the lock.
class FolderLock {
public:
    explicit FolderLock(const std::string& file);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// Writes the contents to a temporary file beside `path`, flushes it to disk and renames it over
// `path` (its link target, see linkTargetOf), so the file is always either the old or the new
// one. Keeps an existing file's mode.
// Returns false, and leaves `path` alone, when any step fails.
bool replaceFileAtomically(const std::string& path, std::string_view contents);

} // namespace chimora
