#pragma once

#include <string>

namespace updatedeck {

// A notice on the desktop, for a user who is working in another window.
class DesktopNotifier {
  public:
    virtual ~DesktopNotifier() = default;
    virtual void Notify(const std::string& summary, const std::string& body) = 0;
};

// The desktop's notification service on the session bus. The notice is sent without waiting
// for an answer, so a slow service never holds up the window; where there is no session bus
// (a console, a container) nothing is shown and nothing is said.
class SessionBusNotifier : public DesktopNotifier {
  public:
    void Notify(const std::string& summary, const std::string& body) override;
};

}  // namespace updatedeck
