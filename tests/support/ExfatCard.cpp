/*
 * Provides a real exFAT file system for tests by formatting an image file behind a loop device and
 * mounting it through FUSE. The constructor goes through checks, image, loop device, format and
 * mount, and stops at the first failure with the reason in whyNot_ and mounted_ still false. It
 * does not throw for these failures, so the destructor still runs and undoes whatever stages were
 * reached, in reverse order.
 */
#include "ExfatCard.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

// POSIX leaves this declaration to the program; Run hands the environment on to the tools.
extern char** environ;

namespace updatedeck::testing {
namespace {

constexpr const char* kFormatTool = "mkfs.exfat";
constexpr const char* kMountTool = "mount.exfat-fuse";
constexpr int kLoopAttempts = 8;  // parallel tests may take the free device we were offered

// Test runners often leave the sbin folders out of PATH; the tools live there.
std::string FindTool(const std::string& name) {
    // getenv may return null, which must not be used to build a string.
    std::string folders = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    folders += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        // Empty items are skipped, as they would turn into a path directly under the root. With
        // PATH unset the list begins with a colon, so its first item is such a case.
        if (end > start && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

bool IsMountPoint(const std::string& path) {
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        // The spaces on both sides make the whole field match, so /tmp/a is not found in a line
        // for /tmp/ab.
        if (line.find(" " + path + " ") != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

ExfatCard::ExfatCard(std::size_t mib) {
    if (!Prepare(mib)) {
        return;
    }
    if (!Run({FindTool(kFormatTool), device_})) {
        whyNot_ = std::string(kFormatTool) + " failed on " + device_;
        return;
    }
    // The FUSE process forks into the background once the file system is mounted.
    if (!Run({FindTool(kMountTool), device_, mountPoint_}) || !IsMountPoint(mountPoint_)) {
        whyNot_ = std::string(kMountTool) + " could not mount " + device_;
        return;
    }
    mounted_ = true;
}

// The checks for root, FUSE and the tools come before anything is created, so a machine that lacks
// them is left untouched.
bool ExfatCard::Prepare(std::size_t mib) {
    if (geteuid() != 0) {
        whyNot_ = "an exFAT card needs root (loop device and mount)";
        return false;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        whyNot_ = "no /dev/fuse for the exFAT driver";
        return false;
    }
    for (const char* tool : {kFormatTool, kMountTool}) {
        if (FindTool(tool).empty()) {
            whyNot_ = std::string(tool) + " is not installed (packages exfatprogs, exfat-fuse)";
            return false;
        }
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "exfat-card-XXXXXX").string();
    // mkdtemp replaces the X characters in place. folder_ is set only after it succeeds, because
    // the destructor deletes whatever folder_ names.
    if (mkdtemp(pattern.data()) == nullptr) {
        whyNot_ = std::string("no temporary folder: ") + std::strerror(errno);
        return false;
    }
    folder_ = pattern;
    image_ = folder_ + "/card.img";
    mountPoint_ = folder_ + "/card";
    mkdir(mountPoint_.c_str(), 0755);
    std::ofstream(image_).close();
    // truncate needs an existing file, hence the empty one made above. The shift turns mebibytes
    // into bytes: 64 becomes 67108864.
    if (truncate(image_.c_str(), static_cast<off_t>(mib) << 20) != 0) {
        whyNot_ = image_ + ": " + std::strerror(errno);
        return false;
    }
    return AttachLoop();
}

// The device frees itself (autoclear) once the FUSE process and this object have closed it, so
// a test that dies half-way leaves no loop device behind for long.
bool ExfatCard::AttachLoop() {
    const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int image = open(image_.c_str(), O_RDWR | O_CLOEXEC);
    bool attached = false;
    for (int attempt = 0; control >= 0 && image >= 0 && !attached && attempt < kLoopAttempts;
         ++attempt) {
        // This only names a free device and does not reserve it. If another process takes it
        // first, LOOP_CONFIGURE fails and the next round asks for a new number.
        const int number = ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) {
            break;
        }
        device_ = "/dev/loop" + std::to_string(number);
        // Close-on-exec keeps the mount process from inheriting this descriptor, which would hold
        // the device open for as long as that process lives.
        loopFd_ = open(device_.c_str(), O_RDWR | O_CLOEXEC);
        loop_config config{};
        config.fd = static_cast<__u32>(image);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        attached = loopFd_ >= 0 && ioctl(loopFd_, LOOP_CONFIGURE, &config) == 0;
        if (!attached && loopFd_ >= 0) {
            close(loopFd_);
            loopFd_ = -1;
        }
    }
    if (!attached) {
        whyNot_ = "no free loop device: " + std::string(std::strerror(errno));
    }
    if (control >= 0) {
        close(control);
    }
    if (image >= 0) {
        // The loop device keeps its own reference to the image, so this descriptor is no longer
        // needed.
        close(image);
    }
    return attached;
}

// The first element must be a path, since posix_spawn does not search PATH. A tool that cannot be
// started, is killed by a signal or exits with a nonzero code gives false.
bool ExfatCard::Run(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& part : command) {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Detaching takes the mount out of the folder tree at once, even with files still open on it.
// Clearing mounted_ stops the destructor from unmounting again.
void ExfatCard::LazyUnmount() {
    if (mounted_) {
        umount2(mountPoint_.c_str(), MNT_DETACH);
        mounted_ = false;
    }
}

ExfatCard::~ExfatCard() {
    // A plain unmount fails while something still uses the card; detaching then at least frees the
    // path, which must happen before the folder is removed.
    if (mounted_ && umount2(mountPoint_.c_str(), 0) != 0) {
        umount2(mountPoint_.c_str(), MNT_DETACH);
    }
    if (loopFd_ >= 0) {
        // The FUSE process closes the device as it ends; until then the device stays busy.
        for (int wait = 0; wait < 50 && ioctl(loopFd_, LOOP_CLR_FD) != 0 && errno == EBUSY;
             ++wait) {
            // Fifty rounds of 20 ms limit the wait to about one second, and an error other than
            // EBUSY ends it at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        close(loopFd_);
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        // The error code overload reports a failed removal without throwing, which matters in a
        // destructor.
        std::filesystem::remove_all(folder_, ignored);
    }
}

}  // namespace updatedeck::testing
