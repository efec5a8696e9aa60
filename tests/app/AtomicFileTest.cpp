#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/AtomicFile.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    return names;
}

// A new file takes its mode from the umask as any new file does, and the umask stays as set.
TEST(AtomicFile, NewFilesFollowTheUmask) {
    TempDir dir;
    const mode_t before = umask(022);
    for (const mode_t mask : {022, 077, 002}) {
        umask(mask);
        const std::string path = dir.file("new-" + std::to_string(mask) + ".ini");
        ASSERT_TRUE(WriteFileAtomically(path, "x").ok);
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
        EXPECT_EQ(umask(mask), mask);
    }
    umask(before);
}

// Quit ends the program at any moment while a worker may be saving a cache file: whatever the
// moment, the folder holds the file, whole, and no temporary file beside it.
TEST(AtomicFile, ExitingWhileAnotherThreadWritesLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.file("Russian.ini");
    const std::string content(64 * 1024, 'x');
    // The file is there before any exit, as a cache file saved earlier is.
    ASSERT_TRUE(WriteFileAtomically(path, content).ok);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::thread writer([&] {
                for (;;) {
                    WriteFileAtomically(path, content);
                }
            });
            writer.detach();
            usleep(2000 + 1500 * round);
            ExitBetweenWrites(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3);
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"Russian.ini"})
            << "round " << round;
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes));
        EXPECT_EQ(bytes, content);
    }
}

}  // namespace
}  // namespace updatedeck
