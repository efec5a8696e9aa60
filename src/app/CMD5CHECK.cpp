#include "CMD5CHECK.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "FileIo.h"

namespace updatedeck {
namespace {

constexpr std::size_t kFileBlockSize = 1 << 20;

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

DigestContext NewMd5Context() {
    DigestContext ctx(EVP_MD_CTX_new());
    // A context that fails to initialise is dropped, so callers need only test for null.
    if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) {
        ctx.reset();
    }
    return ctx;
}

void WriteDigestText(const unsigned char* digest, char* out) {
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        // The high half of the byte comes first: 0x3C gives '3', then 'c'.
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
    out[32] = '\0';
}

bool Finish(EVP_MD_CTX* ctx, char* out) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // WriteDigestText reads exactly 16 bytes, so any other digest size is refused.
    if (EVP_DigestFinal_ex(ctx, digest, &size) != 1 || size != 16) {
        return false;
    }
    WriteDigestText(digest, out);
    return true;
}

// Owns one descriptor and closes it once, which is why copying is deleted; a negative value from a
// failed open is left alone.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

bool DigestDescriptor(int fd, EVP_MD_CTX* ctx) {
    return ReadInBlocks(fd, kFileBlockSize, [ctx](const char* data, std::size_t size) {
        return EVP_DigestUpdate(ctx, data, size) == 1;
    });
}

}  // namespace

std::string CMD5CHECK::MD5String(const char* text) {
    char out[kDigestTextSize];
    // A null text is digested as empty, since strlen must not be given null.
    MD5Buffer(text, text ? std::strlen(text) : 0, out);
    return out;
}

// The library's configuration may forbid MD5 (a FIPS policy): the digest is then an empty text,
// which no signature check accepts, never bytes the digest did not write.
int CMD5CHECK::MD5Buffer(const void* data, std::size_t length, char* out) {
    out[0] = '\0';
    DigestContext ctx = NewMd5Context();
    const bool digested = ctx && (length == 0 || EVP_DigestUpdate(ctx.get(), data, length) == 1) &&
                          Finish(ctx.get(), out);
    return digested ? 1 : 0;
}

bool CMD5CHECK::MD5File(const std::string& path, char* out) {
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        return false;
    }
    // Only a read-ahead hint for the whole file (offset 0, length 0 meaning to the end), so its
    // result is not needed.
    posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    DigestContext ctx = NewMd5Context();
    if (!ctx || !DigestDescriptor(file.get(), ctx.get())) {
        return false;
    }
    // The text is built in a local and copied last, so a failure leaves out untouched.
    char text[kDigestTextSize];
    if (!Finish(ctx.get(), text)) {
        return false;
    }
    std::memcpy(out, text, kDigestTextSize);
    return true;
}

}  // namespace updatedeck
