// The small stand-ins for the platform: the one-instance lock, the detached set-up script, the
// manual-reset event and the front-ends' options.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <chrono>
#include <thread>

#include "app/AppOptions.h"
#include "app/InstanceDoorbell.h"
#include "app/InstanceLock.h"
#include "app/ManualResetEvent.h"
#include "app/ScriptLauncher.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// Polls for the file up to 1000 times, 10 ms apart, so a detached script gets about ten seconds,
// and stops as soon as the file is there.
bool WaitForFile(const TempDir& dir, const char* name) {
    for (int i = 0; i < 1000 && !dir.exists(name); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    // Looks once more after the loop, so a file that came during the last sleep still counts.
    return dir.exists(name);
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstEnds) {
    TempDir dir;
    const std::string path = dir.file("UpdateDeck.lock");
    // The first lock sits in a unique_ptr so that reset() can end it while `second` lives on. The
    // same `second` object must then succeed, which shows that a refused try leaves it usable.
    auto first = std::make_unique<InstanceLock>(path);
    ASSERT_TRUE(first->TryAcquire());
    InstanceLock second(path);
    EXPECT_FALSE(second.TryAcquire());
    first.reset();
    EXPECT_TRUE(second.TryAcquire());
}

// A listening socket at `path`, closed with the object.
struct Listener {
    // The socket is bound and listening once the constructor ends. A caller can then connect
    // before anyone calls accept, because the connection waits in the backlog.
    explicit Listener(const std::string& path) : fd(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the array holds into a zeroed address, so the path
        // stays terminated; a longer path would be cut.
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        listen(fd, 4);
    }
    ~Listener() { close(fd); }
    // Takes one connection and returns what a single read gives, at most 31 bytes. A failed
    // accept, a failed read or a caller that sent nothing gives an empty text. accept blocks until
    // someone has connected.
    std::string Received() const {
        const int call = accept(fd, nullptr, nullptr);
        char bytes[32] = {};
        const ssize_t got = call >= 0 ? read(call, bytes, sizeof(bytes) - 1) : -1;
        if (call >= 0) {
            close(call);
        }
        return got > 0 ? std::string(bytes, static_cast<std::size_t>(got)) : "";
    }
    int fd;
};

TEST(InstanceDoorbell, TheSocketSitsBesideTheLock) {
    EXPECT_EQ(DoorbellPathFor("/run/user/1000/UpdateDeck.lock"), "/run/user/1000/UpdateDeck.raise");
}

// A second start rings only a socket of the user's own, in a folder no one else may write to.
TEST(InstanceDoorbell, RingsOnlyTheUsersOwnListeningCopy) {
    // One situation: the folder's mode when the ring comes, whether a socket listens there, and
    // whether the ring must get through.
    struct Case {
        const char* what;
        mode_t folderMode;
        bool listening;
        bool rung;
    };
    for (const Case& c : {Case{"a copy listens in a private folder", 0700, true, true},
                          Case{"no copy listens", 0700, false, false},
                          Case{"the folder is open to others", 0777, true, false}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string folder = dir.file("runtime");
        // Made private first and given the case's mode later by chmod, since the umask takes bits
        // away from the mode passed to mkdir: with umask 022, 0777 would come out as 0755.
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        const std::string path = DoorbellPathFor(folder + "/UpdateDeck.lock");
        std::unique_ptr<Listener> listener;
        if (c.listening) {
            listener = std::make_unique<Listener>(path);
        }
        // The socket is already in place here, so the first and third cases differ in the folder's
        // mode alone.
        chmod(folder.c_str(), c.folderMode);
        EXPECT_EQ(RingRunningCopy(path), c.rung);
        if (c.rung) {
            // Read just for a ring that got through; with no caller waiting, accept would block
            // the test.
            EXPECT_EQ(listener->Received(), kRaiseRequest);
        }
    }
}

// Without a runtime folder the lock lives in the user's own data folder, made when missing,
// never under a name in /tmp that another user could take first.
TEST(InstanceLock, WithoutARuntimeFolderTheLockIsTheUsersOwn) {
    TempDir dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied before unsetenv, after which the pointer from getenv may no longer be
    // read. Later the pointer serves just to tell whether the variable was set.
    const std::string savedRuntime = runtime != nullptr ? runtime : "";
    unsetenv("XDG_RUNTIME_DIR");
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    const std::string path = InstanceLock::DefaultLockPath("UpdateDeck");
    EXPECT_EQ(path, dir.file("data/UpdateDeck/UpdateDeck.lock"));
    {
        // The test makes neither "data" nor "data/UpdateDeck", so taking the lock here shows that
        // the folders were made on the way.
        InstanceLock lock(path);
        EXPECT_TRUE(lock.TryAcquire());
        EXPECT_TRUE(dir.exists("data/UpdateDeck/UpdateDeck.lock"));
    }
    // With both variables gone the path has to come from another default, and that must still lie
    // outside /tmp.
    unsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(InstanceLock::DefaultLockPath("UpdateDeck").starts_with("/tmp/"));
    if (runtime != nullptr) {
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    }
}

TEST(ScriptLauncher, StartsTheScriptWithoutWaitingForIt) {
    TempDir dir;
    // The script blocks until the test lets it go, so a launcher that waited would hang here.
    const std::string script =
        dir.write("setuac.sh",
                  "cd \"$(dirname \"$0\")\"\ntouch started\n"
                  "while [ ! -e go ]; do sleep 0.05; done\ntouch finished\n");
    EXPECT_TRUE(RunScriptDetached(script));
    // The script changes to its own folder first, so "started" lands in `dir` whatever working
    // folder it was started from.
    EXPECT_TRUE(WaitForFile(dir, "started"));
    dir.write("go", "");
    EXPECT_TRUE(WaitForFile(dir, "finished"));
    // A script that does not exist is reported by the return value, not just lost in the
    // background.
    EXPECT_FALSE(RunScriptDetached(dir.file("missing.sh")));
}

TEST(ScriptLauncher, PathIsNeverReadAsShellText) {
    TempDir dir;
    // The name holds spaces and a semicolon. Pasted into a command line it would fall apart into
    // several words and a second command, `touch injected.sh`; "ran" appears if the path arrives
    // as one argument.
    const std::string script =
        dir.write("odd name; touch injected.sh", "touch \"$(dirname \"$0\")/ran\"\n");
    EXPECT_TRUE(RunScriptDetached(script));
    EXPECT_TRUE(WaitForFile(dir, "ran"));
    EXPECT_FALSE(dir.exists("injected.sh"));
}

TEST(ManualResetEvent, StaysSetForLaterWaitersAndHonoursStop) {
    ManualResetEvent event;
    EXPECT_FALSE(event.WaitFor(1ms));
    // Set may run before or after Wait begins; both orders pass because the event stays set. The
    // jthread joins at the end of the test.
    std::jthread setter([&] { event.Set(); });
    event.Wait();
    // A wait of zero just reads the state: still set, so the Wait above did not use it up.
    EXPECT_TRUE(event.WaitFor(0ms));
    event.Reset();
    std::stop_source stop;
    stop.request_stop();
    // The event was reset and the stop already requested, so this wait returns at once, and false
    // tells that the stop ended it.
    EXPECT_FALSE(event.Wait(stop.get_token()));
}

TEST(AppOptions, ParsesTheProgramFolderAndReportsBadOnes) {
    TempDir dir;
    const char* withDir[] = {"updatedeck-cli", "--app-dir", dir.path().c_str(), "drives"};
    const AppOptions ok = ParseAppOptions(4, withDir);
    EXPECT_EQ(ok.errorKind, AppOptions::Error::None);
    EXPECT_EQ(ok.appDir, dir.path());
    // The option and its value are taken out, as is the program's name, which leaves the command.
    EXPECT_EQ(ok.rest, std::vector<std::string>{"drives"});

    const char* missing[] = {"updatedeck", "--app-dir"};
    EXPECT_EQ(ParseAppOptions(2, missing).errorKind, AppOptions::Error::MissingValue);
    const std::string gone = dir.file("gone");
    const char* absent[] = {"updatedeck", "--app-dir", gone.c_str()};
    EXPECT_EQ(ParseAppOptions(3, absent).errorKind, AppOptions::Error::AppDirNotFound);
    const char* none[] = {"updatedeck"};
    // Without the option the folder falls back to a default that is not empty.
    EXPECT_FALSE(ParseAppOptions(1, none).appDir.empty());
}

}  // namespace
}  // namespace updatedeck
