#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace updatedeck {

// Just enough XML scanning to look at what the runtime does not hand over as written: finds
// the next start tag with the given local name (any prefix) at or after `from`, and returns
// the position just after its ">".
std::optional<std::size_t> FindStartTagEnd(std::string_view xml, std::string_view localName,
                                           std::size_t from = 0);

// The text from `pos` up to the next "<", without surrounding blanks.
std::string_view TextUpToNextTag(std::string_view xml, std::size_t pos);

}  // namespace updatedeck
