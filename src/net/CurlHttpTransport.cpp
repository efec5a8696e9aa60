/*
 * Checks the URL, borrows a pooled handle and runs one CurlExchange on it; text and file requests
 * differ only in the receiver passed along.
 */
#include "CurlHttpTransport.h"

#include "CurlExchange.h"
#include "HttpUrl.h"

namespace updatedeck {

FormReply CurlHttpTransport::SendFormRequest(const FormRequest& request) {
    return Send(request, nullptr);
}

FormReply CurlHttpTransport::SendFileRequest(const FormRequest& request,
                                             FileReplyReceiver& receiver) {
    return Send(request, &receiver);
}

FormReply CurlHttpTransport::Send(const FormRequest& request, FileReplyReceiver* receiver) {
    if (!SplitHttpUrl(request.url)) {
        return {FormOutcome::BadUrl, 0, {}, {}};
    }
    const CurlSetup setup = CurlExchange::SetupFor(options_, receiver == nullptr);
    // Declared before the exchange and so destroyed after it: the exchange detaches its pointers
    // from the handle before the lease returns it to the pool.
    const CurlHandleLease handle(CurlHandlePool::Process(), request.url, setup.Identity());
    if (handle.get() == nullptr) {
        return {FormOutcome::NoConnection, 0, {}, {}};
    }
    CurlExchange exchange(handle.get(), request, options_, receiver);
    return exchange.Run();
}

}  // namespace updatedeck
