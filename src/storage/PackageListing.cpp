/*
 * Walks the headers of a zip package and collects path, kind and declared size of its members
 * without unpacking their content. `ListPackage` sets up the reader and steps from header to
 * header; `AddMember` checks one entry and either appends it or fills `error`. `ok` turns true
 * only at the end of the archive, so after a failure `members` may still hold the entries met
 * before it.
 */
#include "PackageListing.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "MemberPath.h"
#include "Utf8ThreadLocale.h"

namespace updatedeck {
namespace {

constexpr std::size_t kReadBlockBytes = 64 * 1024;

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

std::string ArchiveError(archive* handle) {
    const char* text = archive_error_string(handle);
    return text != nullptr ? text : "unknown archive error";
}

// Only plain files and folders are unpacked; the unpacking names what else it met.
bool IsPlain(archive_entry* entry) {
    const auto type = archive_entry_filetype(entry);
    return archive_entry_hardlink(entry) == nullptr && (type == AE_IFREG || type == AE_IFDIR);
}

bool AddMember(archive_entry* entry, PackageListing& listing) {
    // libarchive returns null for a name it cannot express in the locale, and a std::string must
    // not be built from null.
    const char* rawName = archive_entry_pathname(entry);
    const std::string name = rawName != nullptr ? rawName : "";
    const auto path = SafeRelativePath(name);
    if (!path) {
        listing.error = "member \"" + name + "\" points outside the package's folder";
        return false;
    }
    if (!IsPlain(entry)) {
        listing.error = "member \"" + name + "\" is not a plain file or folder";
        return false;
    }
    const bool folder = archive_entry_filetype(entry) == AE_IFDIR;
    if (!folder && !archive_entry_size_is_set(entry)) {
        listing.error = "member \"" + name + "\" declares no size";
        return false;
    }
    // A folder counts as 0, and a negative size becomes 0 before the cast, which would otherwise
    // turn -1 into 18446744073709551615.
    const la_int64_t size = folder ? 0 : archive_entry_size(entry);
    listing.members.push_back({*path, folder, static_cast<std::uint64_t>(size < 0 ? 0 : size)});
    return true;
}

}  // namespace

PackageListing ListPackage(const std::string& package, const std::string& codePage) {
    PackageListing listing;
    // Declared before `reader`, so it is destroyed after it and the UTF-8 locale holds for the
    // reader's whole life.
    const Utf8ThreadLocale utf8;
    std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
    if (!reader) {
        listing.error = "out of memory";
        return listing;
    }
    archive_read_support_format_zip_seekable(reader.get());
    if (archive_read_set_format_option(reader.get(), "zip", "hdrcharset", codePage.c_str()) <
            ARCHIVE_OK ||
        archive_read_open_filename(reader.get(), package.c_str(), kReadBlockBytes) != ARCHIVE_OK) {
        listing.error = package + ": " + ArchiveError(reader.get());
        return listing;
    }
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) {
            listing.ok = true;
            return listing;
        }
        // A warning status ends the listing too, not just a fatal one.
        if (status != ARCHIVE_OK) {
            listing.error = "damaged package: " + ArchiveError(reader.get());
            return listing;
        }
        if (!AddMember(entry, listing)) {
            return listing;
        }
    }
}

}  // namespace updatedeck
