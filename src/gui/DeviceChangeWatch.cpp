/*
 * Turns activity on a descriptor into one delayed signal: the socket notifier calls takeChanges,
 * which starts a single-shot timer when the source reports a change, and the timer's expiry emits
 * changed().
 */
#include "DeviceChangeWatch.h"

#include <QSocketNotifier>

#include "device/DeviceChangeSource.h"

namespace updatedeck {

DeviceChangeWatch::DeviceChangeWatch(const AppSettings::Device& roots, QObject* parent, int quietMs)
    : QObject(parent), source_(std::make_unique<DeviceChangeSource>(roots)) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietMs);
    connect(&quiet_, &QTimer::timeout, this, &DeviceChangeWatch::changed);
    std::string error;
    // If the start fails, notifier_ stays null, which is what isWatching() tests.
    if (source_->Start(error)) {
        notifier_ = new QSocketNotifier(source_->Descriptor(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &DeviceChangeWatch::takeChanges);
    }
}

DeviceChangeWatch::~DeviceChangeWatch() = default;

void DeviceChangeWatch::takeChanges() {
    // With a quiet time of 250 ms, changes at 0, 100 and 200 ms give one signal at about 450 ms.
    if (source_->TakeChanges()) {
        quiet_.start();  // restarted by every notification of the burst
    }
}

}  // namespace updatedeck
