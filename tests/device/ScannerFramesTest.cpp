// The virtual scanner's end of the link against frames written out by hand: it must read what
// the updater sends and answer in frames the updater accepts, without sharing the updater's code.
#include <gtest/gtest.h>

#include "AnswerBuilder.h"
#include "RequestFields.h"
#include "ScannerFrames.h"
#include "WireFrames.h"

namespace updatedeck::scanner {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The requests that `bytes` completes, with their sequence bytes.
std::vector<std::pair<std::uint8_t, Bytes>> Requests(const Bytes& bytes) {
    RequestFrames frames;
    std::vector<std::pair<std::uint8_t, Bytes>> found;
    for (std::uint8_t byte : bytes) {
        if (frames.Take(byte)) {
            found.emplace_back(frames.Sequence(), frames.Payload());
        }
    }
    return found;
}

TEST(ScannerFrames, ReadsTheRequestsOnTheWire) {
    for (const testing::WireFrame& frame : testing::RequestsOnTheWire()) {
        SCOPED_TRACE(frame.what);
        // Leading noise holding a start marker whose frame breaks off must not hide the frame.
        Bytes bytes{0x13, 0x55, 0x55, 0xAA, 0xF8};
        bytes.insert(bytes.end(), frame.wire.begin(), frame.wire.end());
        const auto found = Requests(bytes);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].first, frame.sequence);
        EXPECT_EQ(found[0].second, frame.payload);
    }
}

TEST(ScannerFrames, IgnoresWhatIsNoRequest) {
    const Bytes request = testing::RequestsOnTheWire().front().wire;
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    for (const Case& c :
         {Case{"wrong check byte", request.size() - 1, 0x2D},
          Case{"an answer's direction byte", 2, 0xF8}, Case{"length field of 0", 5, 0x00}}) {
        SCOPED_TRACE(c.what);
        Bytes bytes = request;
        bytes[c.at] = c.value;
        EXPECT_TRUE(Requests(bytes).empty());
    }
    const Bytes longest{0x55, 0xAA, 0xF0, 0xF8, 0x11, 0x95};  // L = 4501: 4500 payload bytes
    const Bytes tooLong{0x55, 0xAA, 0xF0, 0xF8, 0x11, 0x96};
    RequestFrames frames;
    for (std::uint8_t byte : longest) {
        frames.Take(byte);
    }
    EXPECT_TRUE(frames.Midway());
    frames.Reset();
    for (std::uint8_t byte : tooLong) {
        frames.Take(byte);
    }
    EXPECT_FALSE(frames.Midway());
}

TEST(ScannerFrames, AnswersInTheFramesOnTheWire) {
    for (const testing::WireFrame& frame : testing::AnswersOnTheWire()) {
        SCOPED_TRACE(frame.what);
        EXPECT_EQ(AnswerFrame(frame.sequence, frame.payload), frame.wire);
    }
}

TEST(ScannerPayloads, FieldsAreLaidOutHighByteFirstWithCountedTexts) {
    const Bytes answer =
        AnswerBuilder(0x64, 0x06).Number16(0x0102).Number32(0x0A0B0C0D).Text("SN").Bytes();
    EXPECT_EQ(answer,
              (Bytes{0x64, 0x06, 0x01, 0x02, 0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x03, 'S', 'N', 0x00}));

    const Bytes request{0x24, 0x02, 0x00, 0x06, 'A',  '.',  'B',
                        'I',  'N',  0x00, 0x00, 0x01, 0x00, 0x02};
    RequestFields fields(request, 2);
    std::string name;
    std::uint32_t size = 0;
    ASSERT_TRUE(fields.Text(name));
    ASSERT_TRUE(fields.Number32(size));
    EXPECT_EQ(name, "A.BIN");
    EXPECT_EQ(size, 0x00010002u);
    EXPECT_EQ(fields.Left(), 0u);
    std::uint8_t past = 0x77;
    EXPECT_FALSE(fields.Byte(past)) << "reading past the end fails";
    EXPECT_EQ(past, 0x77);
}

}  // namespace
}  // namespace updatedeck::scanner
