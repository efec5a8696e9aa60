#pragma once

#include <cstddef>
#include <string>

namespace updatedeck {

// MD5 digests of RFC 1321 written as 32 lowercase hexadecimal characters. The operations keep
// no state, so any thread may call them at any time.
class CMD5CHECK {
  public:
    static constexpr std::size_t kDigestTextSize = 33;  // 32 characters and a terminator

    virtual ~CMD5CHECK() = default;

    // Digests the bytes before the terminator; empty when the digest cannot be made.
    static std::string MD5String(const char* text);
    // Writes the digest text of exactly `length` bytes and a terminator into `out`; returns 1.
    // Returns 0 with `out` an empty text when the digest cannot be made (MD5 forbidden by the
    // crypto library's configuration).
    static int MD5Buffer(const void* data, std::size_t length, char* out);
    // Digests the whole file, read in blocks so memory stays bounded whatever its size. Returns
    // false, leaving `out` as it was, when the file cannot be opened or fails while being read.
    static bool MD5File(const std::string& path, char* out);
};

}  // namespace updatedeck
