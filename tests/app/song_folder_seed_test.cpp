// Seeding the working folder with the shipped songs: only when it has no "jihomml" at all, all
// songs or none, and never touching what the user has.
#include "song_folder_seed.h"
#include "temp_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace chimora {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDirectory;
using testing::writeFile;

// Collects the names of the entries directly inside folder, without descending, as a sorted set,
// so a whole folder can be compared whatever the listing order; directory_iterator throws if
// folder is missing.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Each test gets its own scratch tree: a shipped folder with two songs, a plain file and a folder
// named like a song, and an empty home in which the seeder may create jihomml.
class SongFolderSeedTest : public ::testing::Test {
protected:
    SongFolderSeedTest() {
        fs::create_directories(shipped);
        fs::create_directories(home);
        // The CRLF line ends are read back byte for byte later, so a copy that changed them would
        // fail.
        writeFile((shipped / "00a.mml").string(), "; midnight\r\n0t120 c x\r\n");
        // The tests expect this upper-case .MML file to be copied too, so the extension match must
        // ignore case.
        writeFile((shipped / "13b.MML").string(), "0t120 e x\r\n");
        writeFile((shipped / "README").string(), "not a song");
        // Neither README nor this folder is among the copied songs, so only regular files with the
        // song extension count.
        fs::create_directories(shipped / "14a.mml"); // a folder, not a song
    }

    // Declared before shipped and home because members initialise in declaration order and both
    // paths are built from scratch.path().
    TempDirectory scratch;
    fs::path shipped = scratch.path() / "usr" / "share" / "chimora" / "jihomml";
    fs::path home = scratch.path() / "home";
};

TEST_F(SongFolderSeedTest, CopiesEverySongIntoAMissingFolderAndLeavesNoScratch) {
    const SeedReport report = seedSongFolder(shipped, home);
    EXPECT_EQ(report.outcome, SeedOutcome::seeded);
    EXPECT_EQ(report.songsCopied, 2);
    // Only jihomml is left in home, so any temporary entry used while copying has been renamed or
    // removed.
    EXPECT_EQ(namesIn(home), std::set<std::string>{"jihomml"});
    EXPECT_EQ(namesIn(home / "jihomml"), (std::set<std::string>{"00a.mml", "13b.MML"}));
    EXPECT_EQ(readFile((home / "jihomml" / "00a.mml").string()), "; midnight\r\n0t120 c x\r\n");

    // The next start finds the folder and leaves it, even after the user emptied it.
    fs::remove(home / "jihomml" / "00a.mml");
    // What decides is whether jihomml exists, not what it holds: the deleted song is not put back.
    EXPECT_EQ(seedSongFolder(shipped, home).outcome, SeedOutcome::alreadyPresent);
    EXPECT_EQ(namesIn(home / "jihomml"), std::set<std::string>{"13b.MML"});
}

TEST_F(SongFolderSeedTest, LeavesAnyExistingEntryNamedJihommlAlone) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& entry);
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case. The last
    // case is a link whose target does not exist, so it counts as present only if the link itself
    // is looked at rather than what it points to.
    const Case cases[] = {
        {"a folder of the user's songs",
         [](const fs::path& entry) {
             fs::create_directory(entry);
             writeFile((entry / "00a.mml").string(), "mine");
         }},
        {"a file", [](const fs::path& entry) { writeFile(entry.string(), "mine"); }},
        {"a link to nowhere",
         [](const fs::path& entry) { fs::create_symlink(entry.parent_path() / "gone", entry); }},
    };
    for (const Case& item : cases) {
        // Clears the previous case's entry; on a link remove_all removes the link, not a target.
        fs::remove_all(home / "jihomml");
        item.make(home / "jihomml");
        // A snapshot of all of home, so the check below also catches entries added beside jihomml.
        const std::set<std::string> before = namesIn(home);
        EXPECT_EQ(seedSongFolder(shipped, home).outcome, SeedOutcome::alreadyPresent) << item.what;
        EXPECT_EQ(namesIn(home), before) << item.what;
    }
    // After the loop jihomml is the last case's link; the test expects empty text when reading
    // through it and takes that as its target still not existing.
    EXPECT_EQ(readFile((home / ".." / "home" / "jihomml").string()), "")
        << "the link still dangles";
    fs::remove_all(home / "jihomml");
    fs::create_directory(home / "jihomml");
    writeFile((home / "jihomml" / "00a.mml").string(), "mine");
    // A user's song with the same name as a shipped one must keep its own content after a seed
    // attempt.
    seedSongFolder(shipped, home);
    EXPECT_EQ(readFile((home / "jihomml" / "00a.mml").string()), "mine") << "the user's song";
}

// Several clocks starting together in a new folder: one copies the songs, and the others find
// them there, even when the folder appears between their look and their rename. None reports
// a failure.
TEST_F(SongFolderSeedTest, ClocksStartingTogetherAllSucceed) {
    constexpr int CLOCKS = 4;
    constexpr int ROUNDS = 200;
    for (int round = 0; round < ROUNDS; ++round) {
        // A fresh subfolder each round, so every round starts without jihomml and the race is run
        // again.
        const fs::path folder = home / std::to_string(round);
        fs::create_directory(folder);
        std::vector<SeedReport> reports(CLOCKS);
        // The latch holds all four threads until each has arrived, so their seeds begin as close
        // together as possible.
        std::latch start(CLOCKS);
        std::vector<std::thread> clocks;
        for (int clock = 0; clock < CLOCKS; ++clock) {
            // clock is captured by value because the loop variable changes; reports was sized
            // beforehand, so each thread writes only its own element.
            clocks.emplace_back([&, clock] {
                start.arrive_and_wait();
                reports[static_cast<std::size_t>(clock)] = seedSongFolder(shipped, folder);
            });
        }
        for (std::thread& clock : clocks) clock.join();
        int seeded = 0;
        for (const SeedReport& report : reports) {
            ASSERT_NE(report.outcome, SeedOutcome::failed)
                << "round " << round << ": " << report.problem;
            seeded += report.outcome == SeedOutcome::seeded ? 1 : 0;
        }
        EXPECT_EQ(seeded, 1) << "round " << round;
        // No temporary entry from the threads that lost the race is left beside jihomml.
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"jihomml"}) << "round " << round;
        EXPECT_EQ(namesIn(folder / "jihomml"), (std::set<std::string>{"00a.mml", "13b.MML"}));
    }
}

// A missing shipped folder and one holding only README and the folder 14a.mml both count as
// nothing shipped, and home stays empty, so no empty jihomml is created.
TEST_F(SongFolderSeedTest, CreatesNothingWithoutShippedSongs) {
    EXPECT_EQ(seedSongFolder(scratch.path() / "missing", home).outcome,
              SeedOutcome::nothingShipped);
    fs::remove(shipped / "00a.mml");
    fs::remove(shipped / "13b.MML");
    EXPECT_EQ(seedSongFolder(shipped, home).outcome, SeedOutcome::nothingShipped);
    EXPECT_TRUE(namesIn(home).empty());
}

TEST_F(SongFolderSeedTest, ReportsAFolderItCannotWriteIn) {
    // The target folder here is a plain file, so nothing can be created under it.
    writeFile((scratch.path() / "plain-file").string(), "");
    const SeedReport report = seedSongFolder(shipped, scratch.path() / "plain-file");
    EXPECT_EQ(report.outcome, SeedOutcome::failed);
    EXPECT_NE(report.problem.find("plain-file"), std::string::npos) << report.problem;
}

TEST(ShippedSongFolderTest, LiesUnderTheSharedDataOfTheProgramsPrefix) {
    // The prefix is the folder above the program's bin folder; share, the program's folder name
    // and jihomml are appended to it.
    EXPECT_EQ(shippedSongFolderFor("/usr/bin/chimora"), fs::path("/usr/share/chimora/jihomml"));
    EXPECT_EQ(shippedSongFolderFor("/opt/chimora-1.0/bin/chimora"),
              fs::path("/opt/chimora-1.0/share/chimora/jihomml"));
}

} // namespace
} // namespace chimora
