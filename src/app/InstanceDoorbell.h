#pragma once

#include <string>

namespace updatedeck {

// How a second start reaches the copy already running: a local socket beside the one-instance
// lock, on which the running copy listens. The second copy only rings it, asking the running
// copy to bring its window forward, and then ends.

// The socket's path for the lock at `lockPath`: the same folder, so the same owner.
std::string DoorbellPathFor(const std::string& lockPath);

// The one message on the socket.
inline constexpr char kRaiseRequest[] = "raise\n";

// Asks the copy listening at `path` to raise its window. False, and nothing sent, where no copy
// listens or the socket or its folder is not this user's own alone: a request to a socket that
// another user could have put there would be a request to that user's program.
bool RingRunningCopy(const std::string& path);

}  // namespace updatedeck
