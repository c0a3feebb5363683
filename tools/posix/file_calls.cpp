// File calls on Linux: every descriptor is closed on exec; O_EXCL refuses links.
#include "file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <filesystem>
#include <system_error>

namespace chimora {
namespace {

constexpr long PROC_FILE_SYSTEM = 0x9fa0; // statfs's f_type of /proc
constexpr int MAX_LINKS_FOLLOWED = 40;    // as many as the kernel follows

bool liesInProc(const std::filesystem::path& entry) {
    const std::filesystem::path folder = entry.has_parent_path() ? entry.parent_path() : ".";
    struct statfs system {};
    return ::statfs(folder.c_str(), &system) == 0 && system.f_type == PROC_FILE_SYSTEM;
}

} // namespace

// The descriptors in /proc are links that the kernel follows to the open file itself, whatever
// their text says ("pipe:[123]", or the name of a file since replaced), so each link on the way
// is looked at where it lies rather than by where it points.
bool namesOpenDescriptor(const std::string& path) {
    std::filesystem::path current = path;
    for (int followed = 0; followed <= MAX_LINKS_FOLLOWED; ++followed) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) {
            return false;
        }
        if (liesInProc(current)) return true;
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error) return false;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return false;
}

int openForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

int openExistingForWriting(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
}

int createNewFile(const std::string& path) {
    // The kernel applies the umask to 0666.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

void useBinaryMode(int) {}

// A file is its device and inode number.
bool isSameFile(const std::string& first, const std::string& second) {
    struct stat firstStatus {};
    struct stat secondStatus {};
    return ::stat(first.c_str(), &firstStatus) == 0 && ::stat(second.c_str(), &secondStatus) == 0 &&
           firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}

} // namespace chimora
