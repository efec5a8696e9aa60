#include "DeviceChangeSource.h"

#include <fcntl.h>
#include <libudev.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

namespace updatedeck {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemSysRoot = "/sys";
constexpr const char* kSystemDevRoot = "/dev";
constexpr const char* kUdevControl = "/run/udev/control";
// Entries coming and going. Not writes: opening and closing a port under the port folder (as
// every presence check does) must not count as a change, or each check would cause the next.
constexpr unsigned kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MASK_ADD;
// A plain mount table file is rewritten in place as well as replaced.
constexpr unsigned kMountTableEvents = kFolderEvents | IN_CLOSE_WRITE;

bool IsProcMountTable(const std::string& path) {
    return path.starts_with("/proc/");
}

// The folder itself when it exists, else its nearest existing parent: a virtual scanner makes
// its roots when it starts, and their creation must be seen too.
fs::path ExistingFolder(fs::path folder) {
    std::error_code error;
    while (!folder.empty() && !fs::is_directory(folder, error)) {
        const fs::path parent = folder.parent_path();
        if (parent == folder) {
            break;
        }
        folder = parent;
    }
    return folder;
}

}  // namespace

DeviceChangeSource::DeviceChangeSource(AppSettings::Device roots) : roots_(std::move(roots)) {}

DeviceChangeSource::~DeviceChangeSource() {
    if (monitor_) {
        udev_monitor_unref(monitor_);
    }
    if (udev_) {
        udev_unref(udev_);
    }
    for (int fd : {inotify_, mountTable_, epoll_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool DeviceChangeSource::UsesUdev(const AppSettings::Device& roots) {
    std::error_code error;
    return roots.sysRoot == kSystemSysRoot && roots.devRoot == kSystemDevRoot &&
           IsProcMountTable(roots.mountInfo) && fs::exists(kUdevControl, error);
}

bool DeviceChangeSource::Start(std::string& error) {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ >= 0) {
        Add(inotify_, EPOLLIN);
    }
    mode_ = UsesUdev(roots_) && StartUdev() ? Mode::Udev : Mode::Roots;
    if (mode_ == Mode::Roots) {
        WatchRoots();
    }
    const bool mountTableWatched = WatchMountTable();
    if (mode_ == Mode::Roots && watchedFolders_.empty() && !mountTableWatched) {
        error = inotify_ < 0 ? std::strerror(errno) : "nothing to watch";
        return false;
    }
    return true;
}

bool DeviceChangeSource::StartUdev() {
    udev_ = udev_new();
    monitor_ = udev_ ? udev_monitor_new_from_netlink(udev_, "udev") : nullptr;
    if (!monitor_ ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "block", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        return false;
    }
    Add(udev_monitor_get_fd(monitor_), EPOLLIN);
    return true;
}

void DeviceChangeSource::WatchRoots() {
    if (inotify_ < 0) {
        return;
    }
    watchedFolders_.clear();
    const fs::path sys(roots_.sysRoot);
    for (const fs::path& folder :
         {fs::path(roots_.devRoot), sys / "class" / "tty", sys / "block"}) {
        const fs::path existing = ExistingFolder(folder);
        if (!existing.empty() &&
            inotify_add_watch(inotify_, existing.c_str(), kFolderEvents) >= 0) {
            watchedFolders_.push_back(existing.string());
        }
    }
}

bool DeviceChangeSource::WatchMountTable() {
    if (IsProcMountTable(roots_.mountInfo)) {
        if (mountTable_ >= 0) {
            return true;
        }
        mountTable_ = open(roots_.mountInfo.c_str(), O_RDONLY | O_CLOEXEC);
        if (mountTable_ >= 0) {
            Add(mountTable_, EPOLLPRI);
        }
        return mountTable_ >= 0;
    }
    // A plain file is replaced or rewritten; watch its folder for its name.
    const fs::path table(roots_.mountInfo);
    mountTableName_ = table.filename().string();
    const fs::path folder = ExistingFolder(table.parent_path());
    return inotify_ >= 0 && !folder.empty() &&
           inotify_add_watch(inotify_, folder.c_str(), kMountTableEvents) >= 0;
}

void DeviceChangeSource::Add(int fd, unsigned events) {
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
}

bool DeviceChangeSource::TakeChanges() {
    epoll_event ready[4];
    const int count = epoll_wait(epoll_, ready, 4, 0);
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        const int fd = ready[i].data.fd;
        if (fd == inotify_) {
            changed = TakeInotify() || changed;
        } else if (monitor_ && fd == udev_monitor_get_fd(monitor_)) {
            changed = TakeUdev() || changed;
        } else if (fd == mountTable_) {
            // Polling has taken the kernel's change flag; nothing to read.
            changed = true;
        }
    }
    return changed;
}

bool DeviceChangeSource::TakeInotify() {
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t length = read(inotify_, buffer, sizeof buffer);
        if (length <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            const std::string name = event->len ? event->name : "";
            const bool mountTableFile = !mountTableName_.empty() && name == mountTableName_;
            // A write counts only for the mount table; an entry coming or going in a port or
            // sysfs folder (or a watched folder going away) always does.
            const bool entryChange = mode_ == Mode::Roots && !(event->mask & IN_CLOSE_WRITE);
            changed = changed || mountTableFile || entryChange ||
                      (event->mask & (IN_DELETE_SELF | IN_IGNORED));
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (changed && mode_ == Mode::Roots) {
        // A folder that came or went moves the watch to it or back to its parent.
        WatchRoots();
        WatchMountTable();
    }
    return changed;
}

bool DeviceChangeSource::TakeUdev() {
    bool changed = false;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        udev_device_unref(device);
        changed = true;
    }
    return changed;
}

}  // namespace updatedeck
