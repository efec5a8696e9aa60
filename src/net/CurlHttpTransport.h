#pragma once

#include <memory>

#include "CurlHandlePool.h"
#include "HttpOptions.h"
#include "HttpTransport.h"

namespace updatedeck {

// HttpTransport on libcurl. HTTP/1.1 with keep-alive: the easy handles, and with them their
// connections, are kept between calls in the process's pool (CurlHandlePool), so a host far
// away costs its handshakes once; libcurl opens a new connection, once and by itself, when the
// server has closed a kept one. The handles are the process's, shared with
// every other client. No cookie or cache survives a call.
// Certificates verified against the system store plus the optional CA file, redirects not
// followed.
class CurlHttpTransport : public HttpTransport {
  public:
    explicit CurlHttpTransport(HttpOptions options = {}) : options_(std::move(options)) {}

    FormReply SendFormRequest(const FormRequest& request) override;
    FormReply SendFileRequest(const FormRequest& request, FileReplyReceiver& receiver) override;

  private:
    FormReply Send(const FormRequest& request, FileReplyReceiver* receiver);

    HttpOptions options_;
};

}  // namespace updatedeck
