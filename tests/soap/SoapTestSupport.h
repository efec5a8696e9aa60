#pragma once

#include <string>

#include "app/NetFailureTexts.h"
#include "soap/SoapSettings.h"

namespace updatedeck::testing {

inline constexpr const char* kTestNamespace = "urn:updatedeck:test-services";

// Settings for calls against loopback servers; short time-outs keep failure tests quick.
inline SoapSettings TestSoapSettings(int timeoutSeconds = 5) {
    SoapSettings settings;
    settings.namespaceUri = kTestNamespace;
    settings.productHost = "127.0.0.1:9";
    settings.accountHost = "127.0.0.1:9";
    settings.keyPassword = "kilnfrog";
    settings.timeoutSeconds = timeoutSeconds;
    return settings;
}

// One distinct text per failure message, named after its key.
inline NetFailureTexts KeyNamedTexts() {
    return NetFailureTexts{
        "ConnectServeFailed", "TryAgain",     "NoAnswer",      "NoData",
        "NoAddress",          "ServeTimeOut", "RequestFailed", "NoServiceUrl {1} {2}"};
}

// A reply envelope around `body` in the test namespace.
inline std::string ReplyEnvelope(const std::string& body, const std::string& header = {}) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:ns1=\"" +
           kTestNamespace + "\">" + header + "<soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

}  // namespace updatedeck::testing
