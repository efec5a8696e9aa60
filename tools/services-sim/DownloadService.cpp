/*
 * Serves software packages over a hand-written HTTP exchange, building each zip on first demand.
 * Handle takes the download fault, has CheckRequest verify account, signature and serial number,
 * lets PackageFile find or create the zip, and leaves the sending to Serve, which supports
 * resuming from a byte offset. The faults can delay, refuse, slow, damage, shorten or drop a
 * download. Built packages stay on disk in the packages folder and are reused; a mutex guards
 * their creation.
 */
#include "DownloadService.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ServicePaths.h"
#include "ZipWriter.h"
#include "app/CMD5CHECK.h"

namespace updatedeck::sim {
namespace {

constexpr std::size_t kSendBlockBytes = 64 * 1024;

std::string StatusText(int status) {
    switch (status) {
        case 200:
            return "200 OK";
        case 206:
            return "206 Partial Content";
        case 400:
            return "400 Bad Request";
        case 403:
            return "403 Forbidden";
        case 404:
            return "404 Not Found";
        default:
            return std::to_string(status) + " Error";
    }
}

void AnswerStatus(PlainReply& reply, int status, const std::string& why) {
    reply.Write("HTTP/1.1 " + StatusText(status) + "\r\nContent-Type: text/plain\r\n" +
                "Content-Length: " + std::to_string(why.size()) + "\r\nConnection: close\r\n\r\n" +
                why);
}

// The name is appended to the packages folder, so separators and the two dot names are refused to
// keep the path inside it.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

std::string Upper(std::string text) {
    // toupper is undefined for negative values, hence the unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Deterministic bytes, so that the same version always makes the same package.
std::string FillerBytes(std::size_t size, unsigned start) {
    std::string bytes(size, '\0');
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every run.
    unsigned state = start * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        // Six bits of the state plus a space give characters from 0x20 to 0x5F, all printable.
        c = static_cast<char>((state >> 16) & 0x3f) + ' ';
    }
    return bytes;
}

// A diagnostic package unpacks into TQ_CORE/VEHICLES/<name>/<version>, named the way the
// program reads them from the file name: BENZ_V11_20_EN.zip holds TQ_CORE/VEHICLES/BENZ/V11.20.
std::pair<std::string, std::string> NameAndVersion(const std::string& fileName,
                                                   const std::string& versionNo) {
    const std::string upper = Upper(fileName);
    // The search starts at 1 so that the name before the mark is never empty.
    const std::size_t mark = upper.find("_V", 1);
    if (mark == std::string::npos) {
        // Without a mark the whole stem is the name and the catalogue supplies the version.
        return {upper.substr(0, upper.rfind('.')), versionNo};
    }
    std::string rest = upper.substr(mark + 1);
    rest = rest.substr(0, rest.rfind('.'));
    const std::size_t first = rest.find('_');
    // For BENZ_V11_20_EN.zip the mark is at 4, `rest` becomes "V11_20_EN" and `first` is 3; the
    // two characters between the underscores are "20", giving "V11.20". A language part is
    // dropped, and if there is none the minor number runs to the end.
    const std::string minor = first == std::string::npos
                                  ? ""
                                  : rest.substr(first + 1, rest.find('_', first + 1) - first - 1);
    return {upper.substr(0, mark), rest.substr(0, first) + "." + minor};
}

std::vector<ZipEntry> PackageEntries(const SoapSimSoft& soft, const SoapSimVersion& version,
                                     const std::string& fileName) {
    const auto [packageName, packageVersion] = NameAndVersion(fileName, version.versionNo);
    // The catalogue's size counts units of 1024 bytes; zero or a negative number is raised to 1,
    // so the body is never empty.
    const std::size_t size = static_cast<std::size_t>(std::max(version.fileSize, 1)) * 1024;
    const std::string info = "[Info]\r\nName=" + soft.name + "\r\nVersion=" + version.versionNo +
                             "\r\nLanId=" + std::to_string(version.lanId) + "\r\n";
    const std::string body = FillerBytes(size, static_cast<unsigned>(version.versionDetailId));
    if (soft.isPublic) {
        // The scanner takes a firmware package only with its info file, named IN...
        return {{"HB2/FIRMWARE/SCANNER.BIN", body, 0100644, true, true},
                {"HB2/PUBLIC.INI", info, 0100644, true, true},
                {"UpradePackage/SCANNER.BIN", body, 0100644, true, true},
                {"UpradePackage/INFO.TXT", info, 0100644, true, true}};
    }
    // An explicit leaf replaces only the folders; the BIN file keeps the name derived from the
    // package file name.
    const std::string folders =
        version.leaf.empty() ? packageName + "/" + packageVersion : version.leaf;
    const std::string leaf = "TQ_CORE/VEHICLES/" + folders + "/";
    return {{leaf + packageName + ".BIN", body, 0100644, true, true},
            {leaf + "VERSION.INI", info, 0100644, true, true}};
}

// Builds a quoted tag from size and modification time, such as "2048-1700000000.5", so a rebuilt
// file normally gets a new one. The quotes belong to the value, because RangeStart compares the
// whole text with If-Range.
std::string EntityTag(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return {};
    }
    std::string tag(1, '"');
    tag.append(std::to_string(info.st_size)).append("-");
    tag.append(std::to_string(info.st_mtim.tv_sec)).append(".");
    return tag.append(std::to_string(info.st_mtim.tv_nsec)).append("\"");
}

// The first byte asked for by "Range: bytes=N-", when If-Range (if any) names this file.
std::uint64_t RangeStart(const PlainRequest& request, const std::string& tag, std::uint64_t size) {
    const std::string range = request.Header("range");
    const std::string ifRange = request.Header("if-range");
    // Only the open-ended form is honoured: "bytes=100-" starts at 100, while "bytes=0-99" and
    // "bytes=-500" fall back to the whole file. A different If-Range tag does the same, so that
    // parts of two different files are not joined.
    if (!range.starts_with("bytes=") || !range.ends_with("-") ||
        (!ifRange.empty() && ifRange != tag)) {
        return 0;
    }
    const std::uint64_t first = std::strtoull(range.c_str() + 6, nullptr, 10);
    // An offset at or past the end also restarts at 0, which keeps `first` below `size` for any
    // non-empty file.
    return first < size ? first : 0;
}

// Where a dropped or short body ends: half-way through what was asked for, or after the bytes
// the drop names (a drop never delivers the whole body, so the answer always stays unfinished).
std::uint64_t BodyCut(const Fault& fault, std::uint64_t first, std::uint64_t size) {
    if (!fault.drop && !fault.shortBody) {
        return size;
    }
    const std::uint64_t left = size - first;
    // With size 1000 and first 200, 800 bytes are left: dropAfter 100 cuts at 300, and dropAfter
    // 5000 is limited to 799 and cuts at 999. A negative dropAfter falls through to the half-way
    // cut, here 600.
    if (fault.drop && fault.dropAfter >= 0 && left > 0) {
        return first + std::min(static_cast<std::uint64_t>(fault.dropAfter), left - 1);
    }
    return first + left / 2;
}

}  // namespace

// Reads multipart fields whose names are not quoted, taking everything up to the line end as the
// name. The part "name=cc", a blank line and "42" gives cc = "42".
std::map<std::string, std::string> ParseBareNamesForm(const std::string& body) {
    std::map<std::string, std::string> fields;
    const std::string marker = "Content-Disposition: form-data; name=";
    for (std::size_t at = body.find(marker); at != std::string::npos;
         at = body.find(marker, at + 1)) {
        const std::size_t nameEnd = body.find("\r\n", at);
        const std::size_t valueStart = body.find("\r\n\r\n", at);
        if (nameEnd == std::string::npos || valueStart == std::string::npos) {
            break;
        }
        const std::size_t valueEnd = body.find("\r\n", valueStart + 4);
        // The 4 skips the blank line before the value. The value ends at its first line break, or
        // at the end of the body if there is none; when a name is repeated, the last value stays.
        fields[body.substr(at + marker.size(), nameEnd - at - marker.size())] =
            body.substr(valueStart + 4, valueEnd == std::string::npos ? std::string::npos
                                                                      : valueEnd - valueStart - 4);
    }
    return fields;
}

DownloadService::DownloadService(SimState& state, std::string dataDir)
    : state_(state),
      dataDir_(std::move(dataDir)),
      catalogue_(dataDir_.empty() ? SoapSimCatalogue{} : SoapSimCatalogue::Load(dataDir_)) {}

// Returns the reason for a refusal, or nothing when the request passes. `version` is left
// untouched if no version has the id, which lets Handle answer 404 instead of 403.
std::optional<std::string> DownloadService::CheckRequest(const PlainRequest& request,
                                                         const SoapSimVersion*& version) {
    auto fields = ParseBareNamesForm(request.body);
    // A missing field reads as empty text. Only cc and versionDetailId are required at this point;
    // serialNo is judged by the signature and the owner check below.
    const std::string cc = fields["cc"];
    const std::string serial = fields["serialNo"];
    const std::string id = fields["versionDetailId"];
    if (cc.empty() || id.empty()) {
        return "the form lacks cc or versionDetailId";
    }
    if (request.Header("cc") != cc) {
        return "the cc header does not name the form's account";
    }
    const auto account = state_.accounts.FindByUserId(cc);
    if (!account || account->token.empty()) {
        return "no signed-in account " + cc;
    }
    // The signature covers account, serial number, version id and session token, joined in this
    // order without separators. The comparison is exact, so the letter case of the digest counts
    // too.
    const std::string expected = CMD5CHECK::MD5String((cc + serial + id + account->token).c_str());
    if (request.Header("sign") != expected) {
        return "bad signature";
    }
    const SoapSimAccount* owner = catalogue_.OwnerOf(serial);
    if (owner == nullptr || owner->userId != cc) {
        return "serial number " + serial + " is not the account's";
    }
    for (const SoapSimVersion& known : catalogue_.versions) {
        // Ids are compared as text, so "007" does not match 7. The loop runs to the end, so the
        // last of several equal ids wins; the pointer refers into catalogue_.versions.
        if (std::to_string(known.versionDetailId) == id) {
            version = &known;
        }
    }
    return std::nullopt;
}

void DownloadService::Handle(const PlainRequest& request, PlainReply& reply) {
    // The fault is taken before any check, so a request that is refused below has used it as well,
    // delay included.
    const Fault fault = state_.faults.Take("download");
    if (fault.delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
    }
    if (request.method != "GET" ||
        (request.target != kDiagDownloadPath && request.target != kPublicDownloadPath)) {
        AnswerStatus(reply, 404, "no such service");
        return;
    }
    const SoapSimVersion* version = nullptr;
    if (const auto refused = CheckRequest(request, version)) {
        AnswerStatus(reply, 403, *refused);
        return;
    }
    if (version == nullptr) {
        AnswerStatus(reply, 404, "no such version");
        return;
    }
    // The forced status comes after the checks, so a badly signed request still gets its 403
    // rather than the simulated status.
    if (fault.status != 0) {
        AnswerStatus(reply, fault.status, "fault");
        return;
    }
    std::string fileName;
    std::string error;
    const std::string path = PackageFile(*version, fileName, error);
    if (path.empty()) {
        AnswerStatus(reply, 500, error);
        return;
    }
    Serve(request, reply, path, fileName, fault);
}

// Returns the path of the zip, building it if it is not there yet. An empty path means failure,
// with the reason in `error`.
std::string DownloadService::PackageFile(const SoapSimVersion& version, std::string& fileName,
                                         std::string& error) {
    const auto soft =
        std::find_if(catalogue_.softs.begin(), catalogue_.softs.end(),
                     [&](const SoapSimSoft& s) { return s.softId == version.softId; });
    if (soft == catalogue_.softs.end()) {
        error = "version without software";
        return {};
    }
    fileName = version.package;
    if (fileName.empty()) {
        // Without a package name in the catalogue one is derived: "Benz" with version "V10.10"
        // becomes BENZ_V10_10.zip, the pattern NameAndVersion can split again.
        std::string number = version.versionNo.substr(version.versionNo.starts_with("V") ? 1 : 0);
        std::replace(number.begin(), number.end(), '.', '_');
        fileName = Upper(soft->name) + "_V" + number + ".zip";
    }
    if (!IsPlainFileName(fileName)) {
        error = "package name " + fileName + " is not a file name";
        return {};
    }
    const std::string folder = (dataDir_.empty() ? std::string(".") : dataDir_) + "/packages";
    const std::string path = folder + "/" + fileName;
    // Held from the existence test to the rename, so two requests for the same package cannot
    // write the same temporary file. Builds of different packages wait for each other too.
    std::lock_guard lock(buildMutex_);
    std::error_code ignored;
    // An existing file is served as it is, even if its catalogue entry has changed since; it must
    // be removed for a new one to be built.
    if (std::filesystem::exists(path, ignored)) {
        return path;
    }
    std::filesystem::create_directories(folder, ignored);
    // The zip is written under a temporary name, because a half-written file under the final name
    // would pass the existence test next time.
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        ZipWriter writer(out);
        for (const ZipEntry& entry : PackageEntries(*soft, version, fileName)) {
            writer.Add(entry);
        }
        writer.Finish();
        if (!out) {
            error = "cannot write " + temp;
            return {};
        }
    }
    // The block above has closed the stream by now. A failed rename is not reported here; if the
    // file is missing, Serve fails to open it and answers 500.
    std::filesystem::rename(temp, path, ignored);
    return path;
}

void DownloadService::Serve(const PlainRequest& request, PlainReply& reply, const std::string& path,
                            const std::string& fileName, const Fault& fault) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        AnswerStatus(reply, 500, "package unreadable");
        if (fd >= 0) {
            close(fd);
        }
        return;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    const std::string tag = EntityTag(path);
    const std::uint64_t first = RangeStart(request, tag, size);
    // With size 1000 and first 200 this announces 206, a length of 800 and "bytes 200-999/1000".
    // The length covers all that was asked for even when a fault cuts the body, which is how the
    // client can tell that bytes are missing.
    std::string head = "HTTP/1.1 " + StatusText(first > 0 ? 206 : 200) +
                       "\r\nContent-Type: application/zip\r\nContent-Disposition: attachment; "
                       "filename=\"" +
                       fileName + "\"\r\nContent-Length: " + std::to_string(size - first) +
                       "\r\nAccept-Ranges: bytes\r\nETag: " + tag + "\r\n";
    if (first > 0) {
        head += "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(size - 1) +
                "/" + std::to_string(size) + "\r\n";
    }
    const std::uint64_t cut = BodyCut(fault, first, size);
    // A connection whose answer is cut short or dropped cannot carry another request.
    const bool whole = cut == size && !fault.drop;
    bool writing = reply.Write(
        head + (whole ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n"));
    // `size` stands for no damage, since no offset sent ever reaches it.
    const std::uint64_t damagedAt = fault.damaged ? size / 2 : size;
    std::string block(kSendBlockBytes, '\0');
    std::uint64_t at = first;
    while (writing && at < cut) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), cut - at));
        const ssize_t got = pread(fd, block.data(), want, static_cast<off_t>(at));
        // A read error or a file that has become shorter ends the body early; `at` then stays
        // below `size`, so the connection is not kept alive.
        if (got <= 0) {
            break;
        }
        // Translates the file offset into the block: with 200000 bytes the damage is at 100000,
        // which is index 34464 of the block starting at 65536. The XOR always changes the byte. A
        // download resumed beyond the middle does not include it.
        if (damagedAt >= at && damagedAt < at + static_cast<std::uint64_t>(got)) {
            block[damagedAt - at] ^= 0x55;
        }
        writing = reply.Write(std::string_view(block.data(), static_cast<std::size_t>(got)));
        at += static_cast<std::uint64_t>(got);
        if (fault.slowMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(fault.slowMs));
        }
    }
    close(fd);
    // A drop aborts the connection, while a merely shortened body ends without Abort or KeepAlive.
    // Reuse is allowed only once every announced byte has been written, as the next answer would
    // otherwise be read as part of this body.
    if (fault.drop) {
        reply.Abort();
    } else if (whole && writing && at == size) {
        reply.KeepAlive();
    }
}

}  // namespace updatedeck::sim
