#pragma once

#include <functional>
#include <vector>

#include "net/HttpTransport.h"

namespace updatedeck::testing {

// Answers each request with the reply its function gives for it, and keeps the requests.
class FakeTransport : public HttpTransport {
  public:
    using Answer = std::function<FormReply(const FormRequest&)>;
    explicit FakeTransport(Answer answer) : answer_(std::move(answer)) {}

    FormReply SendFormRequest(const FormRequest& request) override {
        requests.push_back(request);
        return answer_(request);
    }
    FormReply SendFileRequest(const FormRequest& request, FileReplyReceiver&) override {
        requests.push_back(request);
        return answer_(request);
    }

    std::vector<FormRequest> requests;

  private:
    Answer answer_;
};

inline FormReply OkReply(std::string text) {
    return {FormOutcome::Ok, 200, std::move(text), {}};
}

}  // namespace updatedeck::testing
