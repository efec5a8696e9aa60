#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace updatedeck::sim {

// One member of a zip package. The name goes into the archive byte for byte, so a test can
// store names in any encoding; `utf8Flag` says whether the archive declares them UTF-8.
struct ZipEntry {
    std::string name;              // "a/b.bin"; a folder ends with "/"
    std::string data;              // a symbolic link holds its target here
    std::uint32_t mode = 0100644;  // Unix type and permissions
    bool utf8Flag = true;
    bool deflate = false;
};

// Writes a zip archive as its members are added: each member is compressed (or stored) and
// written at once, so a large package never sits in memory whole. Sizes stay below 4 GiB.
class ZipWriter {
  public:
    explicit ZipWriter(std::ostream& out) : out_(out) {}
    void Add(const ZipEntry& entry);
    // Writes the central directory. Until then the archive is a truncated one.
    void Finish();

  private:
    struct Written {
        ZipEntry head;  // without data
        std::uint32_t crc = 0;
        std::uint32_t packedSize = 0;
        std::uint32_t size = 0;
        std::uint32_t offset = 0;
    };
    void WriteLocalHeader(const Written& member);
    void WriteCentralHeader(const Written& member);

    std::ostream& out_;
    std::vector<Written> members_;
    std::uint32_t offset_ = 0;
};

std::string BuildZip(const std::vector<ZipEntry>& entries);

}  // namespace updatedeck::sim
