#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "app/AppSettings.h"

class QSocketNotifier;

namespace updatedeck {

class DeviceChangeSource;

// Device-change notifications on the window's thread. One plug event gives several raw
// notifications (the port, its sysfs entries, a partition, the mount); they are gathered into
// one `changed()` after a short quiet time, so a window runs its presence check once per burst.
class DeviceChangeWatch : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDefaultQuietMs = 250;

    explicit DeviceChangeWatch(const AppSettings::Device& roots, QObject* parent = nullptr,
                               int quietMs = kDefaultQuietMs);
    ~DeviceChangeWatch() override;

    // False when the system offers nothing to watch; the window then works without
    // notifications, as before a device was plugged.
    bool isWatching() const { return notifier_ != nullptr; }
    // A change was seen and its `changed()` is still to come.
    bool settling() const { return quiet_.isActive(); }

  signals:
    void changed();

  private slots:
    void takeChanges();

  private:
    std::unique_ptr<DeviceChangeSource> source_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer quiet_;
};

}  // namespace updatedeck
