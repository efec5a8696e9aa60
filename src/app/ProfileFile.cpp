/*
 * Treats an INI file as one whole document: its bytes are decoded to UTF-8 by the mark they start
 * with and parsed, and a write sets the entries, serializes the document and encodes it back the
 * same way. Readers go through LoadProfile, which reads and parses the file at each call, so many
 * single reads cost many parses. Writers go through ProfileWithEntries, which works on bytes in
 * memory and leaves the file access to its caller. The narrow encoding is the process's code page,
 * so that has to be set before files without a mark are handled.
 */
#include "ProfileFile.h"

#include <mutex>

#include "IniDocument.h"
#include "TextCodec.h"
#include "Utf8.h"

namespace updatedeck {
namespace {

constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

enum class FileEncoding { Narrow, Utf8Marked, Utf16LeMarked };

// Writers read, change and replace the whole file; one lock keeps two threads of this process
// from losing each other's keys.
std::mutex writeMutex;

// Only the first bytes count; the content is never examined to guess an encoding. An empty file
// has no mark and is therefore Narrow.
FileEncoding DetectEncoding(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LeMark)) {
        return FileEncoding::Utf16LeMarked;
    }
    if (bytes.starts_with(kUtf8Mark)) {
        return FileEncoding::Utf8Marked;
    }
    return FileEncoding::Narrow;
}

std::string Decode(std::string_view bytes, FileEncoding encoding) {
    switch (encoding) {
        case FileEncoding::Utf16LeMarked:
            // The mark is cut off before decoding. Left in, it would become a character in front
            // of the first line, and Encode would put a second mark before it.
            return Utf16LeToUtf8(bytes.substr(kUtf16LeMark.size()));
        case FileEncoding::Utf8Marked:
            return Utf8Sanitize(bytes.substr(kUtf8Mark.size()));
        case FileEncoding::Narrow:
            break;
    }
    return AnsiToWide(bytes);
}

// The reverse of Decode: puts back the mark that Decode took off, so a file keeps its encoding
// through a write.
std::string Encode(std::string_view text, FileEncoding encoding) {
    switch (encoding) {
        case FileEncoding::Utf16LeMarked:
            return std::string(kUtf16LeMark) + Utf8ToUtf16Le(text);
        case FileEncoding::Utf8Marked:
            return std::string(kUtf8Mark) + std::string(text);
        case FileEncoding::Narrow:
            break;
    }
    return WideToAnsi(text);
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A key line that starts with "[" reads back as a section header as soon as the key or the
// value holds a "]", and one that starts with ";" as a comment: either way the value written
// could not be read again.
bool ValidEntry(std::string_view section, std::string_view key, std::string_view value) {
    // Blanks are trimmed before the first character is looked at, so "  ;note" is refused just as
    // ";note" is, and a key of blanks alone counts as empty.
    const std::string trimmedKey = TrimBlanks(key);
    return !HasLineBreak(section) && !HasLineBreak(key) && !HasLineBreak(value) &&
           section.find(']') == std::string_view::npos && key.find('=') == std::string_view::npos &&
           !trimmedKey.empty() && trimmedKey.front() != '[' && trimmedKey.front() != ';';
}

}  // namespace

bool LoadProfile(const std::string& path, IniDocument& document) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        return false;
    }
    ParseProfile(bytes, document);
    return true;
}

void ParseProfile(std::string_view bytes, IniDocument& document) {
    document = IniDocument::Parse(Decode(bytes, DetectEncoding(bytes)));
}

std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view fallback,
                              std::size_t maxChars) {
    IniDocument document;
    if (!LoadProfile(path, document)) {
        return Utf8Truncate(fallback, maxChars);
    }
    const auto value = document.Get(section, key);
    // A key that is present with an empty value gives the empty text, not the fallback. The
    // fallback is cut to `maxChars` as well.
    return Utf8Truncate(value ? *value : fallback, maxChars);
}

FileResult WriteProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view value) {
    return WriteProfileStrings(path,
                               {{std::string(section), std::string(key), std::string(value)}});
}

FileResult ProfileWithEntries(const std::string& name, const std::string* existing,
                              const std::vector<ProfileEntry>& entries, std::string& bytes) {
    // Every entry is checked before anything is parsed or set, so a refusal leaves `bytes` as the
    // caller passed it.
    for (const ProfileEntry& entry : entries) {
        if (!ValidEntry(entry.section, entry.key, entry.value)) {
            return {false, name +
                               ": a section, key or value that would change the file's layout (" +
                               entry.section + ", " + entry.key + ")"};
        }
    }
    const FileEncoding encoding = existing ? DetectEncoding(*existing) : FileEncoding::Narrow;
    IniDocument document =
        existing ? IniDocument::Parse(Decode(*existing, encoding)) : IniDocument{};
    for (const ProfileEntry& entry : entries) {
        document.Set(entry.section, entry.key, entry.value);
    }
    bytes = Encode(document.Serialize(), encoding);
    return {true, {}};
}

FileResult WriteProfileStrings(const std::string& path, const std::vector<ProfileEntry>& entries) {
    std::string refused;
    // A trial run on an empty document, made only to check the entries before the lock is taken
    // and the file is read. Validity depends on the entries alone, so the second call below cannot
    // refuse them and its result is not looked at.
    if (const FileResult valid = ProfileWithEntries(path, nullptr, entries, refused); !valid.ok) {
        return valid;
    }
    std::lock_guard lock(writeMutex);
    std::string existing;
    const bool exists = ReadWholeFile(path, existing);
    std::string bytes;
    ProfileWithEntries(path, exists ? &existing : nullptr, entries, bytes);
    return WriteFileAtomically(path, bytes);
}

}  // namespace updatedeck

namespace updatedeck {

long ReadProfileInt(const std::string& path, std::string_view section, std::string_view key,
                    long fallback) {
    IniDocument document;
    if (!LoadProfile(path, document)) {
        return fallback;
    }
    const auto value = document.Get(section, key);
    if (!value) {
        return fallback;
    }
    const std::string& text = *value;
    std::size_t pos = 0;
    // The sign is taken only as the very first character. "-12abc" gives -12, while "abc" and a
    // lone "-" give 0.
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        pos = 1;
    }
    long number = 0;
    constexpr long kLimit = 1000000000000L;  // far beyond any id or count kept in these files
    // The limit is tested before each digit is added, so a long run of digits stops growing
    // instead of overflowing a 64-bit long: fifteen nines come back as thirteen, 9999999999999.
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && number < kLimit; ++pos) {
        number = number * 10 + (text[pos] - '0');
    }
    return negative ? -number : number;
}

}  // namespace updatedeck
