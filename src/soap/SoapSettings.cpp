#include "SoapSettings.h"

namespace updatedeck {

SoapSettings MakeSoapSettings(const AppSettings& settings, const std::string& appDir) {
    SoapSettings soap;
    soap.namespaceUri = settings.soap.namespaceUri;
    soap.productHost = settings.soap.productHost;
    soap.accountHost = settings.soap.accountHost;
    soap.keyPassword = settings.soap.keyPassword;
    soap.certificateFile = appDir + "/client.pem";
    soap.caFile = appDir + "/cacerts.pem";
    return soap;
}

}  // namespace updatedeck
