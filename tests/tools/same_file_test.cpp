// The renderer refuses an output that is the song it reads. Whether two paths name one file is
// asked of the system's own file identity: on Windows, stat gives every file inode number 0,
// which once made a second render to an existing output count as writing over the song.
#include "file_calls.h"
#include "temp_directory.h"

#include <gtest/gtest.h>

#include <string>

namespace chimora {
namespace {

using namespace chimora::testing;

TEST(SameFileTest, OneFileUnderAnySpellingButNeverTwoFiles) {
    TempDirectory folder;
    const std::string song = folder.file("song.mml");
    const std::string output = folder.file("out.wav");
    writeFile(song, "0c\r\n");
    writeFile(output, "RIFF");
    const std::string sameSongElsewhere = (folder.path() / "." / "song.mml").string();
    struct Case {
        std::string first;
        std::string second;
        bool same;
    };
    const Case cases[] = {
        {song, song, true},
        {song, sameSongElsewhere, true},
        {song, output, false},
        {song, folder.file("missing.wav"), false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(isSameFile(each.first, each.second), each.same)
            << each.first << " and " << each.second;
    }
}

} // namespace
} // namespace chimora
