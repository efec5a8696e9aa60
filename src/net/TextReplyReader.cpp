#include "TextReplyReader.h"

#include "app/TextCodec.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

// The end of the longest prefix of at most `limit` bytes that does not cut a UTF-8 character;
// a piece boundary inside a character would corrupt it.
std::size_t PieceEnd(std::string_view bytes, std::size_t limit) {
    std::size_t end = 0;
    while (end < bytes.size()) {
        const std::size_t next = end + Utf8CharLength(bytes, end);
        if (next > limit) {
            break;
        }
        end = next;
    }
    return end == 0 ? std::min(limit, bytes.size()) : end;
}

}  // namespace

void TextReplyReader::Feed(std::string_view bytes) {
    for (char c : bytes) {
        if (c == '\r') {
            continue;
        }
        line_.push_back(c);
        if (c == '\n') {
            EmitLine();
        } else if (line_.size() >= maxPieceBytes_ + 4) {
            EmitPieces();
        }
    }
}

void TextReplyReader::EmitPieces() {
    // Keep a short tail so that a character completed by the next chunk is not split.
    while (line_.size() > maxPieceBytes_) {
        const std::size_t end = PieceEnd(line_, maxPieceBytes_);
        text_ += Utf8Sanitize(std::string_view(line_).substr(0, end));
        text_ += "\r\n";
        line_.erase(0, end);
    }
}

void TextReplyReader::EmitLine() {
    EmitPieces();
    if (!line_.empty()) {
        text_ += Utf8Sanitize(line_);
        text_ += "\r\n";
        line_.clear();
    }
}

std::string TextReplyReader::Finish() {
    EmitLine();
    std::string ansi = Utf8ToAnsi(text_.data(), text_.size());
    text_.clear();
    return ansi;
}

}  // namespace updatedeck
