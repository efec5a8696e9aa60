#pragma once

#include <string>
#include <vector>

#include "app/AppSettings.h"

struct udev;
struct udev_monitor;

namespace updatedeck {

// Tells that the set of attached devices or mounted drives may have changed: scanner ports
// appearing or going, cards inserted, mounted or pulled. One descriptor to wait on (readable
// after a change), so that a window's event loop can watch it.
//
// With the system's roots and a running udev daemon, a udev monitor on the tty and block
// subsystems does the work. Without a daemon, or with roots of a virtual scanner or card, the
// roots themselves are watched: the port folder, the sysfs tty and block folders, and the mount
// table (the kernel flags a change of /proc mount tables to poll; any other file is watched
// for being rewritten). The mount table is watched in both cases, since a card is mounted some
// time after its block device appears.
class DeviceChangeSource {
  public:
    enum class Mode { Udev, Roots };

    explicit DeviceChangeSource(AppSettings::Device roots);
    ~DeviceChangeSource();
    DeviceChangeSource(const DeviceChangeSource&) = delete;
    DeviceChangeSource& operator=(const DeviceChangeSource&) = delete;

    // False (with the system's reason) when nothing at all can be watched.
    bool Start(std::string& error);
    Mode CurrentMode() const { return mode_; }
    // Readable while changes wait to be taken with TakeChanges.
    int Descriptor() const { return epoll_; }
    // Reads what is waiting without blocking; true when any of it was a change.
    bool TakeChanges();

    // Whether the udev monitor is the source for these roots on this machine.
    static bool UsesUdev(const AppSettings::Device& roots);

  private:
    bool StartUdev();
    void WatchRoots();
    bool WatchMountTable();
    bool TakeInotify();
    bool TakeUdev();
    void Add(int fd, unsigned events);

    AppSettings::Device roots_;
    Mode mode_ = Mode::Roots;
    int epoll_ = -1;
    int inotify_ = -1;
    int mountTable_ = -1;         // a /proc mount table, polled for its change flag
    std::string mountTableName_;  // a plain mount table file, watched in its folder
    std::vector<std::string> watchedFolders_;
    struct udev* udev_ = nullptr;
    struct udev_monitor* monitor_ = nullptr;
};

}  // namespace updatedeck
