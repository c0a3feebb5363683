/*
 * Tests the POSIX file services the app uses for its settings file, song folder and song files,
 * each against a fresh temporary folder. Whole-file replacement is checked for putting a new file
 * in place of the old one, keeping its mode, honouring the umask and following symlinks. Profile
 * string reads and writes are checked for defaults, truncation, symlinks, unreadable paths and
 * concurrent writers. The folder search and song reader are checked against wildcards, ordering,
 * limits and non-regular files. A replacement umask defined here counts every umask call the
 * program makes.
 */
#include "song_file_limit.h"
#include "system_services.h"
#include "temp_directory.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Counts the calls of umask made by this program: the settings writer must not change the
// umask even for a moment, since every other thread's new files would get the wrong mode.
namespace {
// Atomic because the writer threads in the concurrency test may reach umask at the same time.
std::atomic<int> umaskCalls{0};
}
extern "C" mode_t umask(mode_t mask) noexcept {
    using Umask = mode_t (*)(mode_t);
    // RTLD_NEXT finds the next umask after this program's own, the C library's, and the static
    // local is set up once even when several threads get here first.
    static const auto systemUmask = reinterpret_cast<Umask>(::dlsym(RTLD_NEXT, "umask"));
    umaskCalls.fetch_add(1);
    // Forwarding keeps umask working as usual; only the count is added.
    return systemUmask(mask);
}

namespace chimora {
namespace {

using namespace chimora::testing;
namespace fs = std::filesystem;

// --- Settings file replacement ------------------------------------------------------------

TEST(TextFileTest, ReplaceSwapsInANewFileAndLeavesNoTemporaryBehind) {
    TempDirectory folder;
    const std::string path = folder.file("switch.ini");
    writeFile(path, "old");
    ::chmod(path.c_str(), 0640);
    // A second name for the old file shows that it was replaced, not written over.
    const std::string oldName = folder.file("old-link");
    // A hard link shares the old file's inode, so if the replace wrote into that inode this name
    // would read "new contents" too.
    ASSERT_EQ(::link(path.c_str(), oldName.c_str()), 0);
    ASSERT_TRUE(replaceFileAtomically(path, "new contents"));
    EXPECT_EQ(readFile(path), "new contents");
    EXPECT_EQ(readFile(oldName), "old");
    // The new file must carry the old file's 0640 mode, not one made from the umask.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    fs::remove(oldName);
    // With the extra link gone, one entry left means no temporary file stayed behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(TextFileTest, NewFileTakesTheUmaskAndALinkKeepsPointingAtTheFile) {
    TempDirectory folder;
    // With umask 027 a file created as 0666 gets 0666 & ~027 = 0640, the mode checked below.
    const mode_t previousMask = ::umask(027);
    const std::string path = folder.file("switch.ini");
    const int callsBefore = umaskCalls.load();
    const bool created = replaceFileAtomically(path, "first");
    // Only calls made inside the replace are counted; the test's own umask calls fall outside this
    // window.
    const int callsDuring = umaskCalls.load() - callsBefore;
    ::umask(previousMask);
    ASSERT_TRUE(created);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    EXPECT_EQ(callsDuring, 0) << "the umask was changed while the file was written";

    const std::string link = folder.file("linked.ini");
    fs::create_symlink(path, link);
    // Through a symlink the target's contents change while the link itself stays in place.
    ASSERT_TRUE(replaceFileAtomically(link, "second"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(path), "second");
}

TEST(TextFileTest, FailedReplaceLeavesNothing) {
    TempDirectory folder;
    // The parent folder does not exist, so the replace fails and must leave no temporary file.
    EXPECT_FALSE(replaceFileAtomically(folder.file("missing/switch.ini"), "x"));
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(TextFileTest, MissingFileReadsAsEmptyAndAFolderAsUnreadable) {
    TempDirectory folder;
    // A missing file is an empty text, but a folder is unreadable, so callers can tell the two
    // apart.
    EXPECT_EQ(readTextFile(folder.file("none.ini")), std::optional<std::string>(""));
    EXPECT_EQ(readTextFile(folder.path().string()), std::nullopt);
}

TEST(SystemProfileStringsTest, ReadsTheDefaultAndCutsToTheBuffer) {
    TempDirectory folder;
    const std::string path = folder.file("switch.ini");
    SystemProfileStrings profile;
    EXPECT_EQ(profile.readString(path.c_str(), "kinou", "menu0", "1", 15), "1");
    writeFile(path, "[kinou]\nmenu0=123456789012345678\n");
    // A 15-character buffer holds 14 characters and the terminator, so the 18-digit value is cut
    // to 14.
    EXPECT_EQ(profile.readString(path.c_str(), "kinou", "menu0", "1", 15), "12345678901234");
    EXPECT_EQ(profile.readString(path.c_str(), "kinou", "menu1", "1", 15), "1");
}

TEST(SystemProfileStringsTest, UnreadableFileIsNeverOverwritten) {
    TempDirectory folder;
    const std::string path = folder.file("switch.ini");
    fs::create_directory(path);
    SystemProfileStrings profile;
    // The path is a folder, so the write must neither replace it nor fail loudly, and reads still
    // fall back to the default.
    profile.writeString(path.c_str(), "kinou", "menu0", "0");
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(profile.readString(path.c_str(), "kinou", "menu0", "1", 15), "1");
}

// A link whose target does not exist yet: the write creates the target, as the Windows file
// calls do with a path, and the link stays a link. Links in a circle are not written through.
TEST(SystemProfileStringsTest, WritesThroughALinkToAFileNotThereYet) {
    TempDirectory folder;
    WorkingDirectory inFolder{folder.path()};
    fs::create_directory("settings");
    // The relative target is resolved from the link's own folder, which the working directory here
    // matches.
    fs::create_symlink("settings/real.ini", "switch.ini");
    SystemProfileStrings profile;
    profile.writeString("switch.ini", "kinou", "menu0", "0");
    EXPECT_TRUE(fs::is_symlink("switch.ini"));
    EXPECT_EQ(readFile("settings/real.ini"), "[kinou]\nmenu0=0\n");
    EXPECT_EQ(profile.readString("switch.ini", "kinou", "menu0", "1", 15), "0");

    fs::create_symlink("loop-b.ini", "loop-a.ini");
    fs::create_symlink("loop-a.ini", "loop-b.ini");
    // In the loop of links the write must not turn either link into a plain file.
    profile.writeString("loop-a.ini", "kinou", "menu0", "0");
    EXPECT_TRUE(fs::is_symlink("loop-a.ini"));
    EXPECT_TRUE(fs::is_symlink("loop-b.ini"));
}

// Two windows on one folder, each toggling its own switch over and over: every write reads the
// file and renames a new one over it, so without a lock one window's write can undo the other's.
// Each thread opens the file afresh, as a second process would.
TEST(SystemProfileStringsTest, WritersOnOneFileLoseNoChoice) {
    TempDirectory folder;
    const std::string path = folder.file("switch.ini");
    constexpr int WRITERS = 4;
    constexpr int WRITES_EACH = 25;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < WRITERS; ++writer) {
        // Capturing path by reference holds because every thread is joined before path goes away.
        writers.emplace_back([&path, writer] {
            SystemProfileStrings profile;
            const std::string key = "menu" + std::to_string(writer);
            for (int write = 0; write < WRITES_EACH; ++write) {
                profile.writeString(path.c_str(), "kinou", key.c_str(), write % 2 ? "1" : "0");
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    SystemProfileStrings profile;
    for (int writer = 0; writer < WRITERS; ++writer) {
        const std::string key = "menu" + std::to_string(writer);
        // Each writer's last write has index 24, and 24 % 2 is 0, so every key must read "0";
        // "lost" would show a write undone by another thread.
        EXPECT_EQ(profile.readString(path.c_str(), "kinou", key.c_str(), "lost", 15),
                  (WRITES_EACH - 1) % 2 ? "1" : "0")
            << key << " in\n"
            << readFile(path);
    }
}

// --- Directory search ---------------------------------------------------------------------

TEST(SystemDirectorySearchTest, MatchesWithoutCaseFoldersIncludedInNameOrder) {
    TempDirectory folder;
    for (const char* name : {"13b.mml", "13A.MML", "13c.mml.txt", "12a.mml", "13.mml", "x13a.mml"})
        writeFile(folder.file(name), "");
    fs::create_directory(folder.file("13 folder.Mml"));
    SystemDirectorySearch search;
    const std::vector<std::string> expected = {"13 folder.Mml", "13.mml", "13A.MML", "13b.mml"};
    // The case-insensitive match takes "13A.MML" and the folder but not "13c.mml.txt", "12a.mml"
    // or "x13a.mml", and the space before the dot puts the folder first.
    EXPECT_EQ(search.findNames(folder.file("13*.mml"), 36), expected);
}

TEST(SystemDirectorySearchTest, FortyMatchesGiveTheFirst36InNameOrder) {
    TempDirectory folder;
    // Creating the files from song139 down to song100 shows the result is sorted rather than taken
    // in creation order.
    for (int i = 39; i >= 0; --i)
        writeFile(folder.file("song" + std::to_string(100 + i) + ".mml"), "");
    SystemDirectorySearch search;
    const std::vector<std::string> names = search.findNames(folder.file("*.mml"), 36);
    ASSERT_EQ(names.size(), 36u);
    EXPECT_EQ(names.front(), "song100.mml");
    // Of song100 to song139, the first 36 in name order end at song135.
    EXPECT_EQ(names.back(), "song135.mml");
}

TEST(SystemDirectorySearchTest, EmptyOrMissingFolderFindsNothing) {
    TempDirectory folder;
    SystemDirectorySearch search;
    EXPECT_TRUE(search.findNames(folder.file("*.mml"), 36).empty());
    // A missing folder gives an empty list, the same as a folder without matches.
    EXPECT_TRUE(search.findNames(folder.file("none/*.mml"), 36).empty());
}

// --- Song file reading --------------------------------------------------------------------

TEST(SystemFileReaderTest, ReadsRegularFilesOnly) {
    TempDirectory folder;
    writeFile(folder.file("song.mml"), "0cde\r\n");
    writeFile(folder.file("empty.mml"), "");
    fs::create_directory(folder.file("folder.mml"));
    ASSERT_EQ(::mkfifo(folder.file("pipe.mml").c_str(), 0600), 0);
    std::ofstream(folder.file("huge.mml")).close(); // sparse: takes no room on the disk
    // One byte over SONG_FILE_MAX_BYTES, just past the limit.
    fs::resize_file(folder.file("huge.mml"), SONG_FILE_MAX_BYTES + 1);
    SystemFileReader reader;
    // The preset bytes show a successful read replaces the vector's contents rather than
    // appending.
    std::vector<std::uint8_t> bytes = {1, 2, 3};
    ASSERT_TRUE(reader.readWholeFile(folder.file("song.mml"), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0cde\r\n");
    EXPECT_TRUE(reader.readWholeFile(folder.file("empty.mml"), bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(reader.readWholeFile(folder.file("folder.mml"), bytes));
    // A FIFO with no writer would block an open for reading, so the reader must refuse it without
    // hanging.
    EXPECT_FALSE(reader.readWholeFile(folder.file("pipe.mml"), bytes));
    EXPECT_FALSE(reader.readWholeFile(folder.file("huge.mml"), bytes)) << "too large to be a song";
    EXPECT_FALSE(reader.readWholeFile(folder.file("none.mml"), bytes));
}

} // namespace
} // namespace chimora
