// The link's frame decoder on any byte stream, in both directions. Every payload it hands out
// must fit the frame's length limit, and a decoder fed the stream one byte at a time must agree
// with the one that is reset and fed the same bytes again; any payload framed comes back whole.
#include <algorithm>
#include <cstdlib>

#include "FuzzInput.h"
#include "device/Frame.h"
#include "device/FrameDecoder.h"

using updatedeck::FrameDecoder;
namespace frame = updatedeck::frame;

namespace {

std::size_t Decode(FrameDecoder& decoder, std::string_view stream) {
    std::size_t frames = 0;
    for (char byte : stream) {
        if (decoder.Feed(static_cast<std::uint8_t>(byte))) {
            ++frames;
            if (decoder.Payload().size() > frame::kMaxReceivePayload) {
                std::abort();
            }
        }
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    updatedeck::fuzz::FuzzInput input(data, size);
    const bool requests = (input.Choice() & 1) != 0;
    const std::string_view stream = input.Rest();
    FrameDecoder decoder(requests ? frame::kFromPc : frame::kFromDevice);
    const std::size_t first = Decode(decoder, stream);
    decoder.Reset();
    if (Decode(decoder, stream) != first) {
        std::abort();
    }
    // The stream itself sent as one payload comes back whole, whatever bytes it holds.
    if (stream.size() <= frame::kMaxReceivePayload) {
        const auto* payload = reinterpret_cast<const std::uint8_t*>(stream.data());
        const auto built = updatedeck::BuildFrame(0x5A, payload, stream.size(), !requests);
        decoder.Reset();
        std::size_t frames = 0;
        for (std::uint8_t byte : built) {
            frames += decoder.Feed(byte) ? 1 : 0;
        }
        if (frames != 1 || decoder.Sequence() != 0x5A ||
            !std::equal(decoder.Payload().begin(), decoder.Payload().end(), payload,
                        payload + stream.size()) ||
            decoder.Payload().size() != stream.size()) {
            std::abort();
        }
    }
    return 0;
}
