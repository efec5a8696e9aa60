#pragma once

#include "HttpOptions.h"
#include "HttpTransport.h"

namespace updatedeck {

// HttpTransport on libcurl: one easy handle per call, closed before the call returns; no
// connection, cookie or cache survives a call. HTTP/1.1, certificates verified against the
// system store plus the optional CA file, redirects not followed.
class CurlHttpTransport : public HttpTransport {
  public:
    explicit CurlHttpTransport(HttpOptions options = {}) : options_(std::move(options)) {}

    FormReply SendFormRequest(const FormRequest& request) override;
    FormReply SendFileRequest(const FormRequest& request, FileReplyReceiver& receiver) override;

  private:
    HttpOptions options_;
};

}  // namespace updatedeck
