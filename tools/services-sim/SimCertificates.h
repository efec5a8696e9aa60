#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace updatedeck::sim {

struct X509Deleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// A server certificate that a careful client must refuse, for drills of the TLS checks.
enum class TlsFault {
    None,
    OtherCa,    // issued by a CA that is not the one written to the program folder
    WrongHost,  // issued for a host name that is not the one the servers listen on
    Expired,    // its validity ended yesterday
};

// "other-ca", "wrong-host", "expired"; false for anything else.
bool ParseTlsFault(const std::string& text, TlsFault& fault);

// A certificate with its key.
struct IssuedCertificate {
    X509Ptr certificate;
    KeyPtr key;
};

// The simulator's own small PKI, made afresh at every start: a CA, a server certificate for the
// host the servers listen on (also valid for 127.0.0.1 and localhost), and a client
// certificate for the SOAP client's TLS settings. A TLS fault spoils the server certificate.
struct SimCertificates {
    IssuedCertificate ca;
    IssuedCertificate server;
    IssuedCertificate client;

    // Nothing when OpenSSL fails.
    static std::unique_ptr<SimCertificates> Generate(const std::string& host,
                                                     TlsFault fault = TlsFault::None);

    std::string CaPem() const;
    // Certificate followed by its private key encrypted with the pass phrase.
    std::string ClientPem(const std::string& passPhrase) const;
};

std::string CertificatePem(X509* certificate);

}  // namespace updatedeck::sim
