/*
 * Wires the port, the framed link and the request/answer link together, taking each replaceable
 * part from the caller or falling back to the real one.
 */
#include "ScannerConnection.h"

#include "DevicePortFinder.h"
#include "ResetScript.h"

namespace updatedeck {

std::function<std::string()> DevicePortFinderFor(const AppSettings::Device& roots) {
    // Captures a copy of the roots, so the finder may outlive the settings it came from.
    return [roots] { return FindDevicePort(roots.sysRoot, roots.devRoot); };
}

// Members are built in declaration order: ownPort_ exists before comm_ takes a reference to it,
// and comm_ before link_. Keep that order in the class.
ScannerConnection::ScannerConnection(const std::string& appDir, const AppSettings::Device& roots,
                                     const DeviceUi* ui, ScannerConnectionParts parts)
    : findPort_(parts.findPort ? std::move(parts.findPort) : DevicePortFinderFor(roots)),
      comm_(parts.port ? *parts.port : ownPort_,
            parts.clock ? *parts.clock : SystemClock::Instance(), ResetScriptRunner(appDir)),
      link_(comm_, parts.clock ? *parts.clock : SystemClock::Instance(), ui, parts.timings) {}

}  // namespace updatedeck
