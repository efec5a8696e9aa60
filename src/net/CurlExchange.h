#pragma once

#include <curl/curl.h>

#include <string>

#include "CurlSetup.h"
#include "HttpOptions.h"
#include "HttpTransport.h"
#include "TextReplyReader.h"

namespace updatedeck {

// One request on an easy handle lent to it for the request (the handle, and with it the
// connection, outlives the exchange). Replies go either to a text reader or to a file receiver.
class CurlExchange {
  public:
    CurlExchange(CURL* handle, const FormRequest& request, const HttpOptions& options,
                 FileReplyReceiver* fileReceiver);
    ~CurlExchange();
    CurlExchange(const CurlExchange&) = delete;
    CurlExchange& operator=(const CurlExchange&) = delete;

    FormReply Run();

    // What a request with these options is sent with; `text` for a text reply.
    static CurlSetup SetupFor(const HttpOptions& options, bool text);

  private:
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static int OnTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static int OnDebug(CURL* handle, curl_infotype type, char* data, size_t size, void* self);

    bool Configure();
    bool SetRequestOptions();
    bool SetCallbacks();
    template <typename Value>
    bool Set(CURLoption option, Value value);
    CURLcode Perform();
    bool HeadersComplete();
    bool StatusAccepted() const;
    bool DeliverBody(std::string_view bytes);
    FormReply Outcome(CURLcode code);
    void TraceRequest() const;

    const FormRequest& request_;
    const HttpOptions& options_;
    FileReplyReceiver* fileReceiver_;
    CurlSetup setup_;
    bool trace_;
    CURL* handle_;
    curl_slist* headers_ = nullptr;
    std::string body_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    TextReplyReader textReader_;
    FileReplyHead head_;
    bool statusRefused_ = false;    // a status other than 200 ended the exchange
    bool receiverStopped_ = false;  // the file receiver ended the exchange
    bool tooLarge_ = false;         // a text reply went past its size limit
    long long textBytes_ = 0;       // of the text reply so far
};

}  // namespace updatedeck
