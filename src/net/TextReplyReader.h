#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace updatedeck {

// Turns a reply body, fed in whatever chunks the network delivers, into the reply text: lines
// end at a line feed, which stays; carriage returns are dropped; a line longer than the piece
// limit is handed on in pieces; every line or piece is followed by CR LF. The consumers parse
// the text as JSON, so the line structure carries no meaning beyond that.
class TextReplyReader {
  public:
    static constexpr std::size_t kMaxPieceBytes = 131068;

    explicit TextReplyReader(std::size_t maxPieceBytes = kMaxPieceBytes)
        : maxPieceBytes_(maxPieceBytes) {}

    void Feed(std::string_view bytes);
    // The whole text, in the narrow encoding of the process.
    std::string Finish();

  private:
    void EmitLine();
    void EmitPieces();

    std::size_t maxPieceBytes_;
    std::string line_;  // UTF-8 bytes of the current line
    std::string text_;  // UTF-8 text so far
};

}  // namespace updatedeck
