#pragma once

#include <string>

namespace updatedeck {

// The process-wide name of the scanner's port (a path such as /dev/ttyACM0), or empty when no
// scanner port is known. The presence watch keeps it up to date; every open of the scanner's
// port uses it. Safe to use from any thread.
class DevicePortName {
  public:
    static std::string Get();
    static void Set(const std::string& name);
};

}  // namespace updatedeck
