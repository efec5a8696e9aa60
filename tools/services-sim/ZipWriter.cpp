/*
 * Writes zip archives front to back without seeking in the stream. Adding a member compresses it
 * if asked, writes its local header and body, and remembers sizes, checksum and offset; finishing
 * repeats these in the central directory and closes with the end record. The running offset ties
 * both halves together, so it must grow by exactly the bytes written.
 */
#include "ZipWriter.h"

#include <zlib.h>

#include <sstream>

namespace updatedeck::sim {
namespace {

constexpr std::uint16_t kUtf8NameFlag = 0x0800;
// The high byte 3 declares a Unix host, which makes readers take the upper half of the external
// attributes as the file mode.
constexpr std::uint16_t kMadeByUnix = (3 << 8) | 20;
constexpr std::uint16_t kNeededVersion = 20;
// A fixed time and date keep the archive independent of the clock.
constexpr std::uint16_t kDosTime = (12 << 11);                           // 12:00:00
constexpr std::uint16_t kDosDate = ((2024 - 1980) << 9) | (1 << 5) | 1;  // 2024-01-01

// Low byte first, as zip wants it: 0x0800 becomes 00 08. Higher bits are dropped.
void Put16(std::string& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<char>(value & 0xff));
    bytes.push_back(static_cast<char>((value >> 8) & 0xff));
}

void Put32(std::string& bytes, std::uint32_t value) {
    Put16(bytes, value & 0xffff);
    Put16(bytes, value >> 16);
}

std::string RawDeflate(std::string_view data) {
    z_stream stream{};
    // Negative window bits give a bare deflate stream without zlib header and trailer, the form
    // zip members use.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so that one call with Z_FINISH can complete the stream.
    std::string packed(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

}  // namespace

void ZipWriter::Add(const ZipEntry& entry) {
    Written member;
    member.head = entry;
    member.head.data.clear();
    // The checksum covers the unpacked data, even for a compressed member.
    member.crc = crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                       static_cast<uInt>(entry.data.size()));
    member.size = static_cast<std::uint32_t>(entry.data.size());
    const std::string packed = entry.deflate ? RawDeflate(entry.data) : std::string();
    const std::string_view body = entry.deflate ? std::string_view(packed) : entry.data;
    member.packedSize = static_cast<std::uint32_t>(body.size());
    // Taken before the local header moves the offset on, since the directory must point at that
    // header.
    member.offset = offset_;
    WriteLocalHeader(member);
    out_.write(body.data(), static_cast<std::streamsize>(body.size()));
    offset_ += member.packedSize;
    members_.push_back(std::move(member));
}

void ZipWriter::WriteLocalHeader(const Written& member) {
    std::string head;
    Put32(head, 0x04034b50);
    Put16(head, kNeededVersion);
    Put16(head, member.head.utf8Flag ? kUtf8NameFlag : 0);
    Put16(head, member.head.deflate ? 8 : 0);
    Put16(head, kDosTime);
    Put16(head, kDosDate);
    Put32(head, member.crc);
    Put32(head, member.packedSize);
    Put32(head, member.size);
    Put16(head, static_cast<std::uint32_t>(member.head.name.size()));
    Put16(head, 0);
    head += member.head.name;
    out_.write(head.data(), static_cast<std::streamsize>(head.size()));
    // The header is 30 bytes plus the name: after "a/b.bin" with 5 stored bytes, the next member
    // starts 42 bytes further.
    offset_ += static_cast<std::uint32_t>(head.size());
}

void ZipWriter::WriteCentralHeader(const Written& member) {
    std::string head;
    Put32(head, 0x02014b50);
    Put16(head, kMadeByUnix);
    Put16(head, kNeededVersion);
    Put16(head, member.head.utf8Flag ? kUtf8NameFlag : 0);
    Put16(head, member.head.deflate ? 8 : 0);
    Put16(head, kDosTime);
    Put16(head, kDosDate);
    Put32(head, member.crc);
    Put32(head, member.packedSize);
    Put32(head, member.size);
    Put16(head, static_cast<std::uint32_t>(member.head.name.size()));
    Put16(head, 0);  // extra
    Put16(head, 0);  // comment
    Put16(head, 0);  // disk
    Put16(head, 0);  // internal attributes
    // The mode sits in the upper 16 bits: 0100644 becomes 0x81A40000.
    Put32(head, member.head.mode << 16);
    Put32(head, member.offset);
    head += member.head.name;
    out_.write(head.data(), static_cast<std::streamsize>(head.size()));
}

void ZipWriter::Finish() {
    const std::uint32_t directoryOffset = offset_;
    std::uint32_t directorySize = 0;
    for (const Written& member : members_) {
        WriteCentralHeader(member);
        // 46 is the fixed length of a central header; a field added there must be counted here.
        directorySize += 46 + static_cast<std::uint32_t>(member.head.name.size());
    }
    std::string end;
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<std::uint32_t>(members_.size()));
    Put16(end, static_cast<std::uint32_t>(members_.size()));
    Put32(end, directorySize);
    Put32(end, directoryOffset);
    Put16(end, 0);
    out_.write(end.data(), static_cast<std::streamsize>(end.size()));
    out_.flush();
}

std::string BuildZip(const std::vector<ZipEntry>& entries) {
    std::ostringstream out;
    ZipWriter writer(out);
    for (const ZipEntry& entry : entries) {
        writer.Add(entry);
    }
    writer.Finish();
    return out.str();
}

}  // namespace updatedeck::sim
