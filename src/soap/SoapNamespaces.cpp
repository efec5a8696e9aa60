#include "SoapNamespaces.h"

#include <stdsoap2.h>

// The runtime library refers to a global table by this name; every context replaces it with
// its own, so this one only has to exist.
SOAP_NMAC struct Namespace namespaces[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

namespace updatedeck {

SoapNamespaces::SoapNamespaces(std::string serviceUri)
    : serviceUri_(std::move(serviceUri)),
      table_(new Namespace[6]{
          {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/",
           "http://www.w3.org/*/soap-envelope", nullptr},
          {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/",
           "http://www.w3.org/*/soap-encoding", nullptr},
          {"xsi", "http://www.w3.org/2001/XMLSchema-instance",
           "http://www.w3.org/*/XMLSchema-instance", nullptr},
          {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
          {"ns1", serviceUri_.c_str(), nullptr, nullptr},
          {nullptr, nullptr, nullptr, nullptr},
      }) {}

SoapNamespaces::~SoapNamespaces() {
    delete[] table_;
}

}  // namespace updatedeck
