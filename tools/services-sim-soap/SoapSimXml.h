#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace updatedeck::sim {

// Just enough XML for the requests the simulator receives: elements are found by local name
// whatever their prefix, and their text content is returned with references resolved.

// The text of the first element named `localName` at or after `from`; nothing when there is
// none. An empty element gives an empty text.
std::optional<std::string> ElementText(std::string_view xml, std::string_view localName,
                                       std::size_t from = 0);
// The position just after the start tag of the first element named `localName`.
std::optional<std::size_t> ElementContentStart(std::string_view xml, std::string_view localName);
// The local name of the first element inside the SOAP body: the operation.
std::string BodyOperation(std::string_view xml);

std::string XmlEscape(std::string_view text);

}  // namespace updatedeck::sim
