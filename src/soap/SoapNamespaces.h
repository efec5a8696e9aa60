#pragma once

#include <string>

struct Namespace;

namespace updatedeck {

// The five-entry namespace table of a call: SOAP 1.1 envelope and encoding, the 2001 schema
// namespaces and the service namespace. Replies may also use SOAP 1.2 and any-year schema
// namespaces. The table keeps its own copy of the service URI; it must outlive the context.
class SoapNamespaces {
  public:
    explicit SoapNamespaces(std::string serviceUri);
    ~SoapNamespaces();
    SoapNamespaces(const SoapNamespaces&) = delete;
    SoapNamespaces& operator=(const SoapNamespaces&) = delete;

    const Namespace* table() const { return table_; }

  private:
    std::string serviceUri_;
    Namespace* table_;
};

}  // namespace updatedeck
