// File calls on Windows: the C runtime's descriptors, always in binary mode.
#include "file_calls.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace chimora {
namespace {

// The volume's serial number and the file's index on it name one file. The C runtime's stat
// cannot tell: it gives every file inode number 0.
bool readFileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& identity) {
    // No access asked for, and every sharing allowed, so that an open file can be looked up;
    // the backup flag lets a folder be opened too.
    const HANDLE file =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(file, &identity) != 0;
    CloseHandle(file);
    return known;
}

} // namespace

int openForReading(const std::string& path) { return ::_open(path.c_str(), _O_RDONLY | _O_BINARY); }

int openExistingForWriting(const std::string& path) {
    return ::_open(path.c_str(), _O_WRONLY | _O_BINARY);
}

int createNewFile(const std::string& path) {
    return ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

// Windows has no descriptors in its file system.
bool namesOpenDescriptor(const std::string&) { return false; }

void useBinaryMode(int fd) { ::_setmode(fd, _O_BINARY); }

bool isSameFile(const std::string& first, const std::string& second) {
    BY_HANDLE_FILE_INFORMATION firstIdentity{};
    BY_HANDLE_FILE_INFORMATION secondIdentity{};
    return readFileIdentity(first, firstIdentity) && readFileIdentity(second, secondIdentity) &&
           firstIdentity.dwVolumeSerialNumber == secondIdentity.dwVolumeSerialNumber &&
           firstIdentity.nFileIndexHigh == secondIdentity.nFileIndexHigh &&
           firstIdentity.nFileIndexLow == secondIdentity.nFileIndexLow;
}

} // namespace chimora
