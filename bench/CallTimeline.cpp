#include "CallTimeline.h"

#include <algorithm>
#include <map>

namespace updatedeck::bench {
namespace {

constexpr char kHandshakeRecord = 0x16;
constexpr char kAlertRecord = 0x15;
// A TLS 1.3 alert is encrypted like data: a record header, two alert bytes, the record type and
// the 16-byte tag. Nothing else a client sends is this short.
constexpr std::size_t kLongestAlert = 5 + 2 + 1 + 16;
// A ChangeCipher record (TLS 1.2 compatibility) and the finished message with a SHA-384 hash.
// An alert that comes this long after the answer's last piece is not part of it.
constexpr double kSeparateMs = 20;
constexpr std::size_t kLongestFinish = 6 + 5 + 4 + 48 + 1 + 16;

const char* Describe(const Exchange& e) {
    if (e.handshake && e.hello == HelloKind::NotHello && e.sent <= kLongestFinish) {
        return "TLS finished, session tickets back (opened ahead)";
    }
    if (e.handshake) {
        return e.hello == HelloKind::Resuming ? "TLS handshake, session resumed"
               : e.hello == HelloKind::Fresh  ? "TCP + full TLS handshake"
                                              : "TLS handshake";
    }
    if (e.serverClosing) {
        return "TLS close from the server (its idle limit)";
    }
    if (e.closing) {
        return e.answered ? "TLS close, the client waits for the server's" : "TLS close";
    }
    if (!e.answered) {
        return "sent, no answer";
    }
    return e.call == 1 ? "call, first on its connection" : "call, kept connection";
}

}  // namespace

CallTimeline::CallTimeline(const std::vector<RelayedPiece>& pieces,
                           std::chrono::steady_clock::time_point start,
                           std::vector<Milestone> milestones)
    : start_(start), milestones_(std::move(milestones)) {
    std::map<int, std::vector<RelayedPiece>> perConnection;
    for (const RelayedPiece& piece : pieces) {
        perConnection[piece.connection].push_back(piece);
    }
    for (auto& [connection, connectionPieces] : perConnection) {
        std::stable_sort(connectionPieces.begin(), connectionPieces.end(),
                         [](const RelayedPiece& a, const RelayedPiece& b) { return a.at < b.at; });
        Read(connectionPieces);
    }
    std::stable_sort(exchanges_.begin(), exchanges_.end(),
                     [](const Exchange& a, const Exchange& b) { return a.startMs < b.startMs; });
}

double CallTimeline::Ms(std::chrono::steady_clock::time_point at) const {
    return std::chrono::duration<double, std::milli>(at - start_).count();
}

void CallTimeline::Read(const std::vector<RelayedPiece>& connectionPieces) {
    const std::size_t first = exchanges_.size();
    std::vector<char> opening;  // each exchange's first record type
    for (const RelayedPiece& piece : connectionPieces) {
        Exchange* open = exchanges_.size() > first ? &exchanges_.back() : nullptr;
        if (!piece.up) {
            if (open && open->answered && piece.bytes <= kLongestAlert &&
                Ms(piece.at) - open->endMs > kSeparateMs) {
                Exchange closed;
                closed.connection = piece.connection;
                closed.startMs = closed.endMs = Ms(piece.at);
                closed.received = piece.bytes;
                closed.serverClosing = true;
                closed.answered = true;  // nothing more belongs to it
                exchanges_.push_back(closed);
                opening.push_back('\0');
                continue;
            }
            if (open) {
                open->endMs = Ms(piece.at);
                open->answered = true;
                open->received += piece.bytes;
            }
            continue;
        }
        if (open && !open->answered) {
            open->sent += piece.bytes;  // more of the same request
            continue;
        }
        Exchange next;
        next.connection = piece.connection;
        next.startMs = next.endMs = Ms(piece.at);
        next.sent = piece.bytes;
        next.hello = ReadClientHello(piece.start);
        exchanges_.push_back(next);
        opening.push_back(piece.start.empty() ? '\0' : piece.start[0]);
    }
    int calls = 0;
    for (std::size_t i = first; i < exchanges_.size(); ++i) {
        Exchange& e = exchanges_[i];
        const char type = opening[i - first];
        // A TLS 1.3 client's finished message goes with its first request; it opens with a
        // ChangeCipher record, not a handshake one.
        // A connection opened ahead of its first call sends its finished message alone; the
        // server's session tickets come back.
        const bool finishOnly =
            i > first && exchanges_[i - 1].handshake && e.sent <= kLongestFinish;
        e.handshake = type == kHandshakeRecord || finishOnly;
        e.closing =
            !e.handshake && !e.serverClosing && (type == kAlertRecord || e.sent <= kLongestAlert);
        if (!e.handshake && !e.closing && !e.serverClosing) {
            e.call = ++calls;
        }
    }
}

void CallTimeline::Print(std::FILE* out) const {
    std::fprintf(out, "  start ms   end ms  conn    sent  back  what\n");
    auto milestone = milestones_.begin();
    int fresh = 0;
    int resumed = 0;
    int calls = 0;
    int kept = 0;
    for (const Exchange& e : exchanges_) {
        for (; milestone != milestones_.end() && Ms(milestone->at) <= e.startMs; ++milestone) {
            std::fprintf(out, "  %8.0f                              --- %s\n", Ms(milestone->at),
                         milestone->label.c_str());
        }
        std::fprintf(out, "  %8.0f %8.0f  %4d  %6zu %6zu  %s\n", e.startMs, e.endMs, e.connection,
                     e.sent, e.received, Describe(e));
        fresh += e.handshake && e.hello == HelloKind::Fresh;
        resumed += e.handshake && e.hello == HelloKind::Resuming;
        calls += e.call > 0;
        kept += e.call > 1;
    }
    for (; milestone != milestones_.end(); ++milestone) {
        std::fprintf(out, "  %8.0f                              --- %s\n", Ms(milestone->at),
                     milestone->label.c_str());
    }
    std::fprintf(out,
                 "  full TLS handshakes %d, resumed %d; calls %d, %d of them on kept "
                 "connections\n",
                 fresh, resumed, calls, kept);
}

}  // namespace updatedeck::bench
