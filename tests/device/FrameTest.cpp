// The link layer: frames as they go out, the decoder byte by byte, the silence rule, the
// time-out and the sequence byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "DeviceFixture.h"
#include "ScannerFrames.h"
#include "WireFrames.h"
#include "device/DeviceTrace.h"
#include "device/Frame.h"

namespace updatedeck {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;

// An answer frame with any length field, direction byte and checksum correction.
Bytes RawFrame(std::uint8_t third, std::size_t lengthField, std::size_t payloadSize,
               std::uint8_t checkFlip = 0) {
    // Header, zero payload and checksum laid out at their final size, then filled in.
    constexpr std::size_t kHeaderSize = 7;
    // One byte more than header and payload leaves room for the check byte, which is filled in
    // last through `bytes.back()`.
    Bytes bytes(kHeaderSize + payloadSize + 1, 0x00);
    // The length field counts the sequence byte along with the payload, so a consistent frame has
    // `lengthField` equal to `payloadSize` + 1. It is passed separately so that cases can go
    // beyond the limits. 4109 is 0x100D and goes out as 0x10, 0x0D.
    const std::uint8_t header[kHeaderSize] = {0x55,
                                              0xAA,
                                              third,
                                              0xF0,
                                              static_cast<std::uint8_t>(lengthField >> 8),
                                              static_cast<std::uint8_t>(lengthField & 0xFF),
                                              0x07};
    std::copy(std::begin(header), std::end(header), bytes.begin());
    if (payloadSize >= 2) {
        bytes[kHeaderSize] = 0x61;
        bytes[kHeaderSize + 1] = 0x03;
    }
    // The check byte is the XOR of everything from the third byte to the end of the payload; the
    // marker 0x55 0xAA stays out of it. For `RawFrame(0xF8, 3, 2)` that is F8 ^ F0 ^ 00 ^ 03 ^ 07
    // ^ 61 ^ 03 = 6E.
    std::uint8_t check = 0;
    for (std::size_t i = 2; i < kHeaderSize + payloadSize; ++i) {
        check ^= bytes[i];
    }
    bytes.back() = check ^ checkFlip;
    return bytes;
}

// Answers framed by the scanner's end of the link, not by the code under test.
Bytes AnswerFrame(const Bytes& payload) {
    // The sequence byte is fixed at 0x33 whatever the request carried, so tests that use this
    // helper also show that an answer is accepted without a matching sequence byte.
    return scanner::AnswerFrame(0x33, payload);
}

class FrameTest : public testing::DeviceFixture {
  protected:
    void SetUp() override { ASSERT_TRUE(comm.OpenDevice("/dev/fake-scanner", 115200)); }

    // Delivers `first`, then `second` after `pause`, and receives once.
    std::size_t ReceiveSplit(const Bytes& first, const Bytes& second, Milliseconds pause) {
        // Both delays count from the same moment because the fake clock stands still between the
        // calls, so the gap between the two parts is exactly `pause`.
        port.Deliver(first, 1ms);
        port.Deliver(second, 1ms + pause);
        return comm.ReceiveFrame(received, 15000ms);
    }

    Bytes received;
};

TEST_F(FrameTest, RequestsGoOutByteForByte) {
    for (const testing::WireFrame& frame : testing::RequestsOnTheWire()) {
        SCOPED_TRACE(frame.what);
        // `BuildFrame` and `SendFrame` are held against the same bytes, so neither can drift from
        // the wire format unnoticed.
        EXPECT_EQ(BuildFrame(frame.sequence, frame.payload.data(), frame.payload.size()),
                  frame.wire);
        comm.SetSequenceByte(frame.sequence);
        EXPECT_EQ(comm.SendFrame(frame.payload), static_cast<int>(frame.wire.size()));
        ASSERT_FALSE(port.writes.empty());
        EXPECT_EQ(port.writes.back(), frame.wire);
        EXPECT_EQ(comm.SequenceByte(), frame.sequence)
            << "SendFrame leaves the sequence byte to its callers";
    }
}

TEST_F(FrameTest, AnswersAreReadByteForByte) {
    for (const testing::WireFrame& frame : testing::AnswersOnTheWire()) {
        SCOPED_TRACE(frame.what);
        // One link reads the whole list, so each accepted frame must leave the decoder ready for
        // the next one.
        port.Deliver(frame.wire, 1ms);
        EXPECT_EQ(comm.ReceiveFrame(received, 15000ms), frame.payload.size());
        EXPECT_EQ(received, frame.payload);
        EXPECT_EQ(comm.ReplyCode(), (frame.payload[0] << 8) | frame.payload[1]);
    }
}

TEST_F(FrameTest, PayloadLimitOfSending) {
    // 4500 payload bytes become 4508 on the wire: seven header bytes before them and one check
    // byte after. One byte more is refused with -2 before anything reaches the port, so the count
    // of writes stays at 1.
    EXPECT_EQ(comm.SendFrame(Bytes(4500, 1)), 4508);
    EXPECT_EQ(comm.SendFrame(Bytes(4501, 1)), -2);
    EXPECT_EQ(port.writes.size(), 1u);
}

TEST_F(FrameTest, DecoderAcceptsOnlyWellFormedAnswers) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::size_t expected;  // payload length, 0 when nothing is accepted
    };
    // The largest frame is 7 + 4108 + 1 = 4116 raw bytes, still below the 4500 that one reception
    // takes. The refusal of L = 4110 therefore comes from the length check and not from the raw
    // limit.
    const Case cases[] = {
        {"answer frame", RawFrame(0xF8, 3, 2), 2},
        {"echo of a request (third byte F0)", RawFrame(0xF0, 3, 2), 0},
        {"L = 0", RawFrame(0xF8, 0, 0), 0},
        {"L = 4109, the largest", RawFrame(0xF8, 4109, 4108), 4108},
        {"L = 4110", RawFrame(0xF8, 4110, 4109), 0},
        {"wrong checksum", RawFrame(0xF8, 3, 2, 0x01), 0},
        {"fourth byte taken as it comes",
         {0x55, 0xAA, 0xF8, 0x00, 0x00, 0x04, 0x09, 0x64, 0x05, 0x00, 0x94},
         3},
        {"noise before the frame",
         [] {
             // The noise holds 0xAA 0xF8 without a 0x55 before it, which must not pass for the
             // start of a frame.
             Bytes b{0x00, 0xAA, 0xF8, 0x13};
             const Bytes f = RawFrame(0xF8, 5, 4);
             b.insert(b.end(), f.begin(), f.end());
             return b;
         }(),
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own clock, port and link, since bytes of a refused frame left in a
        // shared decoder could change the result of the next case.
        testing::FakeClock clock;
        testing::FakePort fresh(clock);
        CComComm link(fresh, clock, nullptr);
        ASSERT_TRUE(link.OpenDevice("x", 115200));
        fresh.Deliver(c.bytes, 2ms);
        Bytes out;
        EXPECT_EQ(link.ReceiveFrame(out, 15000ms), c.expected);
        EXPECT_EQ(out.size(), c.expected);
    }
}

TEST_F(FrameTest, PauseOverTheSilenceEndsTheReceptionAndTheNextOneContinues) {
    const Bytes frame = AnswerFrame({0x61, 0x03, 0x00});
    // The cut after five bytes falls inside the length field, with its high byte in the head and
    // its low byte in the tail.
    const Bytes head(frame.begin(), frame.begin() + 5);
    const Bytes tail(frame.begin() + 5, frame.end());

    EXPECT_EQ(ReceiveSplit(head, tail, 99ms), 3u) << "a pause under 100 ms is no silence";

    const auto start = clock.Now();
    // The head arrives at 1 ms and the silence runs out at 101 ms, one millisecond before the tail
    // is due at 102 ms.
    EXPECT_EQ(ReceiveSplit(head, tail, 101ms), 0u);
    EXPECT_EQ(clock.Now() - start, 101ms) << "ends 100 ms after the last byte";
    // The half frame stays in the decoder; the next reception completes it.
    EXPECT_EQ(comm.ReceiveFrame(received, 1000ms), 3u);
    EXPECT_EQ(received, (Bytes{0x61, 0x03, 0x00}));
    EXPECT_EQ(comm.ReplyCode(), 0x6103);
}

TEST_F(FrameTest, NoAnswerEndsExactlyAtTheTimeOut) {
    const auto start = clock.Now();
    // The 100 ms silence rule starts with a received byte. With none at all, the full time-out
    // applies.
    EXPECT_EQ(comm.ReceiveFrame(received, 15000ms), 0u);
    EXPECT_EQ(clock.Now() - start, 15000ms);
}

TEST_F(FrameTest, ReceptionTakesAtMost4500RawBytes) {
    // The noise alone uses up the 4500 bytes, so the first call gives up although the ten bytes of
    // the frame have already arrived. They stay unread at the port for the second call.
    Bytes noise(4500, 0x00);
    const Bytes frame = AnswerFrame({0x61, 0x05});
    noise.insert(noise.end(), frame.begin(), frame.end());
    port.Deliver(noise, 1ms);
    EXPECT_EQ(comm.ReceiveFrame(received, 15000ms), 0u);
    EXPECT_EQ(comm.ReceiveFrame(received, 15000ms), 2u) << "the frame is left for later";
}

TEST_F(FrameTest, ExchangeAdvancesTheSequenceByteAroundEachAnswer) {
    // The answer is scheduled by the write itself, so it cannot arrive before the request has gone
    // out.
    port.onWrite = [&](const Bytes&) { port.Deliver(AnswerFrame({0x61, 0x14, 0, 0}), 1ms); };
    comm.SetSequenceByte(0xFE);
    EXPECT_TRUE(link.Exchange({0x21, 0x14}, 1000ms).Answered());
    EXPECT_EQ(port.writes.back()[6], 0xFF) << "advanced before sending";
    EXPECT_EQ(comm.SequenceByte(), 0x00) << "and once more after the answer, wrapping";
    // Without the hook nothing answers. The sequence byte goes from 0x00 to 0x01 for sending and
    // stays there.
    port.onWrite = nullptr;
    EXPECT_FALSE(link.Exchange({0x21, 0x14}, 1000ms).Answered());
    EXPECT_EQ(port.writes.back()[6], 0x01);
    EXPECT_EQ(comm.SequenceByte(), 0x01) << "no answer, no second step";
}

TEST_F(FrameTest, OpenDeviceRetriesWithTheResetScript) {
    port.Unplug();
    const auto start = clock.Now();
    // Three failed attempts with a reset after each make 3 × 2000 ms of fake time.
    EXPECT_FALSE(comm.OpenDevice("/dev/fake-scanner", 115200));
    EXPECT_EQ(resets, 3);
    EXPECT_EQ(clock.Now() - start, 6000ms) << "2000 ms after each reset";
    EXPECT_EQ(comm.LastOpenResult().error, PortError::NotFound);
    port.Plug();
    EXPECT_TRUE(comm.OpenDevice("/dev/fake-scanner", 115200));
    EXPECT_EQ(port.applied.baud, 115200);
    EXPECT_EQ(port.applied.stopBits, StopBits::OneAndHalf);
}

TEST(DeviceTrace, HidesTheDevicePasswordField) {
    // Texts are counted with their closing zero: 00 04 stands before "SEC" and its zero. Only the
    // three characters are masked; the count, the zero and the second text stay readable.
    const Bytes identity{0x61, 0x03, 0x00, 0x04, 'S', 'E', 'C', 0x00, 0x00, 0x02, 'N', 0x00};
    EXPECT_EQ(DeviceTrace::FormatReceived(identity.data(), identity.size()),
              "61 03 00 04 ** ** ** 00 00 02 4E 00");
    const Bytes other{0x64, 0x03, 0x00};
    EXPECT_EQ(DeviceTrace::FormatReceived(other.data(), other.size()), "64 03 00");
}

}  // namespace
}  // namespace updatedeck
