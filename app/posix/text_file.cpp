// POSIX file calls for the settings file.
#include "text_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace chimora {
namespace {

// As many links in a row as the kernel follows before it gives up with ELOOP.
constexpr int MAX_LINKS_FOLLOWED = 40;

bool writeAll(int fd, std::string_view contents) {
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t count = ::write(fd, contents.data() + written, contents.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

bool appendAll(int fd, std::string& text) {
    char chunk[4096];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) return true;
        text.append(chunk, static_cast<std::size_t>(count));
    }
}

// The mode of the file being replaced, or nothing when there is none yet.
std::optional<mode_t> existingMode(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) return status.st_mode & 07777;
    return std::nullopt;
}

// Creates a new file beside `path` for writing, under a name no other file has. It is created
// with mode 0666, which the kernel narrows by the umask, so a settings file that did not exist
// gets the mode of any new file without the umask being read (reading it means setting it,
// which would race with every other thread that creates a file).
int createTemporaryBeside(const std::string& path, std::string& temporaryPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = path + ".tmp-" + std::to_string(::getpid()) + "-" +
                        std::to_string(counter.fetch_add(1));
        const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

std::optional<std::string> readTextFile(const std::string& path) {
    // Non-blocking, and regular files only: a pipe would wait for a writer and a device such as
    // /dev/zero would never end, so either counts as a file that cannot be read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? std::optional<std::string>("") : std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    const bool complete = appendAll(fd, text);
    ::close(fd);
    if (!complete) return std::nullopt;
    return text;
}

std::optional<std::string> linkTargetOf(const std::string& path) {
    std::filesystem::path current = path;
    for (int followed = 0; followed <= MAX_LINKS_FOLLOWED; ++followed) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) {
            return current.string();
        }
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error) return std::nullopt;
        // A relative target is relative to the folder that holds the link.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return std::nullopt;
}

FolderLock::FolderLock(const std::string& file) {
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    if (folder.empty()) folder = ".";
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

FolderLock::~FolderLock() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

bool replaceFileAtomically(const std::string& requestedPath, std::string_view contents) {
    const std::optional<std::string> target = linkTargetOf(requestedPath);
    if (!target) return false;
    const std::string& path = *target;
    std::string temporaryPath;
    const int fd = createTemporaryBeside(path, temporaryPath);
    if (fd < 0) return false;
    const std::optional<mode_t> mode = existingMode(path);
    const bool written =
        (!mode || ::fchmod(fd, *mode) == 0) && writeAll(fd, contents) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        ::unlink(temporaryPath.c_str());
        return false;
    }
    return true;
}

} // namespace chimora
