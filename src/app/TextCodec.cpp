/*
 * Converts text between code pages with iconv. The narrow encoding is one process-wide name behind
 * a lock; WideToAnsi and AnsiToWide copy it once per call, so a conversion keeps the same page
 * from start to end. When that page is UTF-8 they only replace invalid bytes, otherwise they go
 * through ConvertCodePage, which opens its own descriptor each time and so shares no conversion
 * state between threads.
 */
#include "TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

#include "Utf8.h"

namespace updatedeck {
namespace {

std::mutex codePageMutex;
std::string codePage = "UTF-8";

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Owns one iconv descriptor. iconv_open reports failure as -1 rather than null, hence the
// comparison in valid(). Copying is off because two owners would close the same descriptor twice.
class IconvHandle {
  public:
    IconvHandle(const std::string& to, const std::string& from)
        : handle_(iconv_open(to.c_str(), from.c_str())) {}
    ~IconvHandle() {
        if (valid()) {
            iconv_close(handle_);
        }
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle_; }

  private:
    iconv_t handle_;
};

bool IsUtf8Name(const std::string& name) {
    return EqualsNoCase(name, "UTF-8") || EqualsNoCase(name, "UTF8");
}

// Length of the input unit to skip at an unconvertible position: a whole UTF-8 character when
// the source is UTF-8, otherwise one byte.
std::size_t SkipLength(std::string_view rest, bool sourceIsUtf8) {
    return sourceIsUtf8 ? Utf8CharLength(rest, 0) : 1;
}

}  // namespace

bool SetAnsiCodePage(const std::string& name) {
    // Opened only to learn whether iconv knows the name. The empty name is refused separately,
    // since some iconv implementations take it for the locale's encoding.
    IconvHandle probe(name, "UTF-8");
    if (name.empty() || !probe.valid()) {
        return false;
    }
    std::lock_guard lock(codePageMutex);
    codePage = name;
    return true;
}

std::string AnsiCodePage() {
    std::lock_guard lock(codePageMutex);
    return codePage;
}

std::string ConvertCodePage(std::string_view text, const std::string& from, const std::string& to,
                            std::string_view substitute) {
    IconvHandle cd(to, from);
    if (!cd.valid()) {
        // With an unknown code page the text comes back unchanged.
        return std::string(text);
    }
    const bool sourceIsUtf8 = IsUtf8Name(from);
    std::string out;
    out.reserve(text.size() * 2 + 4);
    char buffer[4096];
    std::string_view rest = text;
    while (!rest.empty()) {
        char* in = const_cast<char*>(rest.data());
        std::size_t inLeft = rest.size();
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        // iconv may stop early, but what it converted so far is in the buffer, so that is kept
        // before the error is acted on. A full buffer (E2BIG) simply leads to another round.
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        rest = rest.substr(rest.size() - inLeft);
        if (error == EILSEQ || error == EINVAL) {
            // The substitute is appended as it stands, so callers pass it already encoded in `to`.
            // At least one byte is then skipped, which lets the loop end: from UTF-8, "a", 0xFF,
            // "b" with "?" gives "a?b".
            out.append(substitute);
            rest = rest.substr(SkipLength(rest, sourceIsUtf8));
            iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
        } else if (error != 0 && error != E2BIG) {
            break;
        }
    }
    // Flush any shift state of stateful encodings.
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    return out;
}

std::string WideToAnsi(std::string_view wide) {
    const std::string page = AnsiCodePage();
    if (IsUtf8Name(page)) {
        return Utf8Sanitize(wide);
    }
    // The default character is "?" as the code page writes it.
    const std::string defaultChar = ConvertCodePage("?", "UTF-8", page, "");
    return ConvertCodePage(wide, "UTF-8", page, defaultChar);
}

std::string AnsiToWide(std::string_view ansi) {
    const std::string page = AnsiCodePage();
    if (IsUtf8Name(page)) {
        return Utf8Sanitize(ansi);
    }
    return ConvertCodePage(ansi, page, "UTF-8", kReplacementUtf8);
}

std::string Utf8ToAnsi(const char* bytes, std::size_t length) {
    return WideToAnsi(std::string_view(bytes, length));
}

std::string WideToUtf8(std::string_view wide) {
    return Utf8Sanitize(wide);
}

}  // namespace updatedeck
