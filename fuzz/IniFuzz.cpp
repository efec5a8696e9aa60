// INI files as found on a card or in the program folder, and writes into them. Parsing and
// writing back an untouched document gives the same bytes; a key written to any file reads
// back as written (after the reader's trimming and unquoting), or the write was refused and the
// file left as it was.
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "FuzzScratch.h"
#include "app/AtomicFile.h"
#include "app/IniDocument.h"
#include "app/ProfileFile.h"
#include "app/Utf8.h"

namespace updatedeck::fuzz {
namespace {

const std::string& ScratchFile() {
    static const std::string path = ScratchFolder() + "/profile.ini";
    return path;
}

// The value as the reader hands it out: blanks trimmed, one pair of enclosing quotes dropped.
std::string AsRead(std::string_view value) {
    std::string text = TrimBlanks(value);
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front()) {
        text = text.substr(1, text.size() - 2);
    }
    return text;
}

// Text that passes through every file encoding unchanged: the round trip is only promised for
// that, as a character the file's encoding cannot hold is replaced by design.
bool Representable(std::string_view text) {
    return Utf8Sanitize(text) == text && text.find('\0') == std::string_view::npos;
}

void CheckParse(std::string_view text) {
    const IniDocument document = IniDocument::Parse(text);
    for (const std::string& section : document.Sections()) {
        for (const std::string& key : document.Keys(section)) {
            if (!document.Get(section, key)) {
                std::abort();  // a listed key must be found
            }
        }
    }
    if (document.Serialize() != text) {
        std::abort();
    }
}

void CheckWrite(std::string_view existing, std::string_view section, std::string_view key,
                std::string_view value) {
    const std::string& path = ScratchFile();
    if (!WriteFileAtomically(path, existing).ok) {
        return;
    }
    const FileResult written = WriteProfileString(path, section, key, value);
    std::string after;
    ReadWholeFile(path, after);
    if (!written.ok) {
        if (after != existing) {
            std::abort();  // a refused write must leave the file alone
        }
        return;
    }
    if (!Representable(section) || !Representable(key) || !Representable(value)) {
        return;
    }
    const std::string fallback = "\x01 missing";
    const std::string read = ReadProfileString(path, section, key, fallback, 1u << 20);
    if (read != AsRead(value)) {
        std::abort();
    }
}

}  // namespace
}  // namespace updatedeck::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    updatedeck::fuzz::FuzzInput input(data, size);
    const std::string_view section = input.Record();
    const std::string_view key = input.Record();
    const std::string_view value = input.Record();
    const std::string_view existing = input.Rest();
    updatedeck::fuzz::CheckParse(existing);
    updatedeck::fuzz::CheckWrite(existing, section, key, value);
    return 0;
}
