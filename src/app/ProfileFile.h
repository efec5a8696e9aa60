#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "AtomicFile.h"

namespace updatedeck {

// Private-profile access to INI files on disk. A file that starts with a UTF-16LE byte-order
// mark is read as UTF-16, one that starts with a UTF-8 mark as UTF-8, any other in the narrow
// encoding of the process. Writes keep the file's encoding; a new file is written in the narrow
// encoding.

// The value of the key, cut to `maxChars` characters, or `fallback` when the file, the section
// or the key is missing.
std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view fallback,
                              std::size_t maxChars);

// Sets the key, creating the file and the section when missing. Names or a value carrying a
// line break would let the text add keys or sections of its own, so they are refused, as are a
// key with "=" and a section with "]".
FileResult WriteProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view value);

struct ProfileEntry {
    std::string section;
    std::string key;
    std::string value;
};

// Sets several keys, in order, as one replacement of the file: a reader, or a medium pulled out
// half-way, sees all of them or none. One refused entry refuses the whole write.
FileResult WriteProfileStrings(const std::string& path, const std::vector<ProfileEntry>& entries);

class IniDocument;
// Loads the whole file once, for callers that read many keys. False when it cannot be read.
bool LoadProfile(const std::string& path, IniDocument& document);

// For files read and written by the caller itself (through folder handles): the document of a
// file's bytes, and the bytes of a file (`existing` its present bytes, null for a new file)
// after setting `entries` in it, in the file's encoding. `name` names the file in the reason of
// a refusal, which is refused as WriteProfileStrings refuses it.
void ParseProfile(std::string_view bytes, IniDocument& document);
FileResult ProfileWithEntries(const std::string& name, const std::string* existing,
                              const std::vector<ProfileEntry>& entries, std::string& bytes);

}  // namespace updatedeck

namespace updatedeck {

// A number read the way profile integers are: the leading decimal digits (with an optional
// sign) of the value, 0 when it does not start with one, `fallback` when the key is missing.
long ReadProfileInt(const std::string& path, std::string_view section, std::string_view key,
                    long fallback);

}  // namespace updatedeck
