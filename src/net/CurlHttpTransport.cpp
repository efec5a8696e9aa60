#include "CurlHttpTransport.h"

#include "CurlExchange.h"
#include "HttpUrl.h"

namespace updatedeck {

FormReply CurlHttpTransport::SendFormRequest(const FormRequest& request) {
    if (!SplitHttpUrl(request.url)) {
        return {FormOutcome::BadUrl, 0, {}, {}};
    }
    CurlExchange exchange(request, options_, nullptr);
    return exchange.Run();
}

FormReply CurlHttpTransport::SendFileRequest(const FormRequest& request,
                                             FileReplyReceiver& receiver) {
    if (!SplitHttpUrl(request.url)) {
        return {FormOutcome::BadUrl, 0, {}, {}};
    }
    CurlExchange exchange(request, options_, &receiver);
    return exchange.Run();
}

}  // namespace updatedeck
