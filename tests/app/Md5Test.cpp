/*
 * Checks that the text, buffer and file forms of the MD5 wrapper give the same lowercase hex
 * digest for the same bytes. Further tests cover where each form stops reading, files larger than
 * one block, and what the output buffer holds after a failure. The case of a forbidden digest runs
 * in a forked child, whose exit status carries the result back.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/CMD5CHECK.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;

constexpr const char* kEmptyDigest = "d41d8cd98f00b204e9800998ecf8427e";

TEST(Md5, DigestsTheVectorsOfRfc1321) {
    const struct {
        const char* input;
        const char* digest;
    } vectors[] = {
        {"", kEmptyDigest},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    TempDir dir;
    for (const auto& v : vectors) {
        EXPECT_EQ(CMD5CHECK::MD5String(v.input), v.digest) << v.input;
        // 16 digest bytes make 32 hex digits, and the last place is for the terminator.
        char out[33];
        EXPECT_EQ(CMD5CHECK::MD5Buffer(v.input, std::strlen(v.input), out), 1);
        EXPECT_STREQ(out, v.digest);
        ASSERT_TRUE(CMD5CHECK::MD5File(dir.write("v.bin", v.input), out));
        EXPECT_STREQ(out, v.digest) << v.input;
    }
}

TEST(Md5, BufferDigestsExactlyLengthBytes) {
    const char data[] = "abcXYZ";
    char out[33];
    // Only "abc" may count, so the result is the known digest of "abc"; the bytes after it must
    // not be read into the digest.
    CMD5CHECK::MD5Buffer(data, 3, out);
    EXPECT_STREQ(out, "900150983cd24fb0d6963f7d28e17f72");
    CMD5CHECK::MD5Buffer(data, 0, out);
    EXPECT_STREQ(out, kEmptyDigest);
}

TEST(Md5, StringStopsAtTheTerminator) {
    // The array goes in as a plain pointer, so its length is lost and the inner zero byte ends the
    // text after "abc".
    const char data[] = "abc\0def";
    EXPECT_EQ(CMD5CHECK::MD5String(data), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, FileDigestIsTheBufferDigestAcrossBlockBoundaries) {
    TempDir dir;
    // 3 MiB plus 17 bytes is 3145745, no multiple of MD5's 64-byte block, so the last block is a
    // partial one.
    std::string content(3 * (1 << 20) + 17, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        // i * 131 alone would repeat every 256 bytes. The shifted part stretches the pattern to
        // 32768 bytes, so a piece skipped or read twice is more likely to change the digest.
        content[i] = static_cast<char>((i * 131) ^ (i >> 7));
    }
    char fromFile[33];
    char fromBuffer[33];
    ASSERT_TRUE(CMD5CHECK::MD5File(dir.write("big.bin", content), fromFile));
    CMD5CHECK::MD5Buffer(content.data(), content.size(), fromBuffer);
    EXPECT_STREQ(fromFile, fromBuffer);
    ASSERT_TRUE(CMD5CHECK::MD5File(dir.write("empty.bin", ""), fromFile));
    EXPECT_STREQ(fromFile, kEmptyDigest);
}

TEST(Md5, UnreadableFileLeavesTheBufferAsItWas) {
    TempDir dir;
    char out[33] = "untouched";
    EXPECT_FALSE(CMD5CHECK::MD5File(dir.file("missing.bin"), out));
    EXPECT_STREQ(out, "untouched");
    // On Linux a folder can be opened for reading but not read, so this fails at a later step than
    // the missing file does.
    EXPECT_FALSE(CMD5CHECK::MD5File(dir.path(), out));
    EXPECT_STREQ(out, "untouched");
}

TEST(Md5, LeadingZeroDigitsAreWritten) {
    // The digest of "jk8ssl" starts with a zero byte.
    EXPECT_EQ(CMD5CHECK::MD5String("jk8ssl"), "0000000018e6137ac2caab16074784a6");
}

// A crypto configuration that forbids MD5 gives an empty digest and a failure, never bytes the
// digest did not write. The configuration is read once per process: a child process takes it.
TEST(Md5, AForbiddenDigestIsAFailureNotGarbage) {
    TempDir dir;
    const std::string config = dir.write(
        "openssl.cnf",
        "openssl_conf = init\n[init]\nalg_section = algs\n[algs]\ndefault_properties = fips=yes\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set in the child only, so the parent's environment stays as it was for the other tests.
        setenv("OPENSSL_CONF", config.c_str(), 1);
        char out[CMD5CHECK::kDigestTextSize];
        // Filled with non-zero bytes, so an empty text afterwards can only come from the call
        // itself.
        std::memset(out, 'x', sizeof out);
        const int made = CMD5CHECK::MD5Buffer("abc", 3, out);
        const bool sound = made == 0 && out[0] == '\0' && CMD5CHECK::MD5String("abc").empty();
        // A failed EXPECT in the child would not reach the parent's results, so the outcome
        // travels as the exit code. _exit also skips the exit handlers copied from the test
        // program.
        _exit(sound ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so a normal end is checked before the code is
    // read.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace updatedeck
