#pragma once

#include <string>
#include <string_view>

#include "FormReply.h"
#include "FormRequest.h"

namespace updatedeck {

// What a file reply carries before its body.
struct FileReplyHead {
    long status = 0;
    std::string contentDisposition;  // the header's value, empty when absent
    std::string contentLength;       // the header's value as sent, empty when absent
    // For resuming a download: what the server says about ranges, and what identifies the
    // version of the file it sends.
    std::string contentRange;  // of a 206 reply: "bytes FIRST-LAST/TOTAL"
    std::string acceptRanges;
    std::string etag;
    std::string lastModified;
};

// Receives a file reply as it arrives; the body is never held whole in memory.
class FileReplyReceiver {
  public:
    virtual ~FileReplyReceiver() = default;
    // Once, after a status 200 (or 206, the rest of a file asked for with a Range header) and
    // before any body piece. False ends the exchange.
    virtual bool OnHead(const FileReplyHead& head) = 0;
    // Each piece holds at most kMaxPieceBytes bytes. False ends the exchange.
    virtual bool OnBodyPiece(std::string_view piece) = 0;
    // Asked about once a second while the exchange runs, also while no byte comes; false ends
    // it. A receiver that another thread may stop answers here.
    virtual bool KeepGoing() { return true; }

    static constexpr std::size_t kMaxPieceBytes = 1024;
};

// The one way plain HTTP leaves the program. Each call opens and closes everything it needs;
// calls share no state, so several threads may send at once. Tests replace it with a fake.
class HttpTransport {
  public:
    virtual ~HttpTransport() = default;
    // A request whose reply is text (Ok: status 200 and `text`).
    virtual FormReply SendFormRequest(const FormRequest& request) = 0;
    // A request whose reply is a file handed to `receiver`. Ok means status 200 (or 206) and the
    // whole body delivered; a failure while reading the body is a TransportError.
    virtual FormReply SendFileRequest(const FormRequest& request, FileReplyReceiver& receiver) = 0;
};

}  // namespace updatedeck
