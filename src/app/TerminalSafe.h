#pragma once

#include <string>
#include <string_view>

namespace updatedeck {

// Text from outside (a service's answer, a package, a card, the install history) as it may be
// shown on a terminal line: every control character, line breaks, ESC and DEL included, and
// the C1 controls of UTF-8 become "\xNN", so such text can neither break a line into a forged
// one nor drive the terminal. Everything else passes as it is.
std::string TerminalSafe(std::string_view text);

}  // namespace updatedeck
