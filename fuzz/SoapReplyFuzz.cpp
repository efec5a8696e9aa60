// SOAP replies, with or without their HTTP head, read by the generated deserialisers of every
// operation from memory instead of a socket; a fault goes through the failure classification
// the client uses, and the fault-code scan runs over the same bytes.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "FuzzInput.h"
#include "soap/SoapErrorClassifier.h"
#include "soap/SoapNamespaces.h"
#include "soap/XmlScan.h"
#include "soapH.h"

namespace updatedeck::fuzz {
namespace {

// The first input byte picks one of five operations and the rest is the reply. ReadReply gives a
// fresh gSOAP runtime a receive callback over those bytes, runs the operation's receive function,
// and classifies any failure. ScanFaultCode then walks the same bytes without gSOAP. There are no
// checks on the results: the target looks for crashes, sanitizer reports and hangs.
constexpr const char* kServiceUri = "urn:updatedeck:test-services";

struct ReplyBytes {
    std::string_view left;
};

// Works as gSOAP's receive callback, taking the place of the socket read. A 100-byte reply read
// through a 64-byte buffer comes back as 64, then 36, then 0, which gSOAP takes as the end of the
// input.
std::size_t ReceiveFromMemory(struct soap* runtime, char* buffer, std::size_t length) {
    auto* reply = static_cast<ReplyBytes*>(runtime->user);
    const std::size_t count = std::min(length, reply->left.size());
    std::memcpy(buffer, reply->left.data(), count);
    reply->left.remove_prefix(count);
    return count;
}

// gSOAP hands out the address of a string pointer, so either level can be null; both cases become
// an empty optional. The text is copied, so it does not depend on the runtime's memory.
std::optional<std::string> Text(const char* const* text) {
    return text && *text ? std::optional<std::string>(*text) : std::nullopt;
}

template <typename Response, typename Receive>
void ReadReply(std::string_view bytes, const SoapNamespaces& namespaces, Receive receive) {
    struct soap* runtime = soap_new1(SOAP_C_UTFSTRING);
    soap_set_namespaces(runtime, namespaces.table());
    ReplyBytes reply{bytes};
    // The callback finds its bytes through this pointer, so it must be set before receiving
    // starts, and reply must live until receiving ends.
    runtime->user = &reply;
    runtime->frecv = ReceiveFromMemory;
    Response response;
    const int status = receive(runtime, response);
    if (status != SOAP_OK) {
        RuntimeFailure failure;
        failure.status = status;
        // Read before the accessors below, because they create an empty fault when there is none.
        failure.hasFault = runtime->fault != nullptr;
        if (failure.hasFault) {
            failure.code = Text(soap_faultcode(runtime));
            failure.text = Text(soap_faultstring(runtime));
        }
        ClassifyFailure(failure);
    }
    // The order matters: first the C++ objects the runtime manages, then its other allocated data,
    // then the runtime itself.
    soap_destroy(runtime);
    soap_end(runtime);
    soap_free(runtime);
}

void ScanFaultCode(std::string_view xml) {
    for (std::string_view name : {"faultcode", "Code", "Value"}) {
        std::size_t from = 0;
        while (const auto end = FindStartTagEnd(xml, name, from)) {
            TextUpToNextTag(xml, *end);
            // Continuing from the end of the tag just found is what moves the loop forward;
            // otherwise the same tag would be found again without end.
            from = *end;
        }
    }
}

}  // namespace
}  // namespace updatedeck::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace updatedeck::fuzz;
    // Built once and kept for the whole process, since each runtime only points to its table.
    static const updatedeck::SoapNamespaces namespaces(kServiceUri);
    FuzzInput input(data, size);
    const std::uint8_t operation = input.Choice();
    const std::string_view reply = input.Rest();
    // The remainder makes every byte a valid choice: 7 gives 2, the latest diagnostic software
    // reply, and 4 or 9 reach the default.
    switch (operation % 5) {
        case 0:
            ReadReply<ns1__getUserInfoBySerialNoResponse>(reply, namespaces, [](auto* s, auto& r) {
                return soap_recv_ns1__getUserInfoBySerialNo(s, r);
            });
            break;
        case 1:
            ReadReply<ns1__getRegisteredProductsForSlateResponse>(
                reply, namespaces, [](auto* s, auto& r) {
                    return soap_recv_ns1__getRegisteredProductsForSlate(s, r);
                });
            break;
        case 2:
            ReadReply<ns1__queryLatestDiagSoftsResponse>(reply, namespaces, [](auto* s, auto& r) {
                return soap_recv_ns1__queryLatestDiagSofts(s, r);
            });
            break;
        case 3:
            ReadReply<ns1__queryLatestPublicSoftsResponse>(reply, namespaces, [](auto* s, auto& r) {
                return soap_recv_ns1__queryLatestPublicSofts(s, r);
            });
            break;
        default:
            ReadReply<ns1__queryHistoryDiagSoftsResponse>(reply, namespaces, [](auto* s, auto& r) {
                return soap_recv_ns1__queryHistoryDiagSofts(s, r);
            });
            break;
    }
    ScanFaultCode(reply);
    return 0;
}
