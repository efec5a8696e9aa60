#pragma once

#include <memory>

#include "CurlHandlePool.h"
#include "HttpOptions.h"
#include "HttpTransport.h"

namespace updatedeck {

// HttpTransport on libcurl. HTTP/1.1 with keep-alive: the easy handles, and with them their
// connections and TLS sessions, are kept between calls (copies of a transport share them), so
// a host far away costs its handshakes once; libcurl opens a new connection, once and by
// itself, when the server has closed a kept one. No cookie or cache survives a call.
// Certificates verified against the system store plus the optional CA file, redirects not
// followed.
class CurlHttpTransport : public HttpTransport {
  public:
    explicit CurlHttpTransport(HttpOptions options = {})
        : options_(std::move(options)), handles_(std::make_shared<CurlHandlePool>()) {}

    FormReply SendFormRequest(const FormRequest& request) override;
    FormReply SendFileRequest(const FormRequest& request, FileReplyReceiver& receiver) override;

  private:
    FormReply Send(const FormRequest& request, FileReplyReceiver* receiver);

    HttpOptions options_;
    std::shared_ptr<CurlHandlePool> handles_;
};

}  // namespace updatedeck
