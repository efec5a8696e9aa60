/*
 * Makes a CA, a server certificate and a client certificate with OpenSSL and gives them out as PEM
 * text. Generate drives it: Issue builds and signs one certificate from a Profile, the CA first
 * because its key signs the others, and a TlsFault changes the server certificate alone. Failure
 * travels as an IssuedCertificate with empty pointers, which Generate turns into a null result.
 * Each call draws new keys, so a client certificate from one call does not verify against the CA
 * of another.
 */
#include "SimCertificates.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <utility>

namespace updatedeck::sim {
namespace {

constexpr long kDaySeconds = 24L * 60 * 60;
constexpr long kValiditySeconds = 30 * kDaySeconds;

struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// The BIO only lends its buffer, which has no terminating zero, so the text is copied by length
// while the BIO is still alive.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(length));
}

// The value is in the syntax of OpenSSL's configuration files, such as "critical,CA:TRUE". The
// context names both certificates because "hash" is computed from the subject's key and "keyid" is
// read from the issuer. X509_add_ext stores a copy, so the extension is freed whether or not it
// was added.
bool AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (extension == nullptr) {
        return false;
    }
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

bool IsIpAddress(const std::string& host) {
    // Sixteen bytes hold an IPv6 address; an IPv4 one fills four of them.
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// What differs from one certificate to the next. An empty extendedKeyUsage or subjectAltName
// leaves that extension out. Profiles are initialised by position, so the order of the members
// matters. The start lies an hour back by default, which lets a client with a slightly slow clock
// accept the certificate.
struct Profile {
    std::string commonName;
    bool ca = false;
    std::string keyUsage;
    std::string extendedKeyUsage;
    std::string subjectAltName;
    long notBefore = -3600;  // seconds from now
    long notAfter = kValiditySeconds;
};

// Signs a fresh key's certificate with `issuer`, or with itself when there is none.
IssuedCertificate Issue(const Profile& profile, const IssuedCertificate* issuer) {
    IssuedCertificate issued{X509Ptr(X509_new()), KeyPtr(EVP_EC_gen("P-256"))};
    X509* certificate = issued.certificate.get();
    if (!certificate || !issued.key) {
        return {};
    }
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear the serial is a positive number that fits in 16 bytes; a first byte
    // of 0xff becomes 0x7f, and DER needs no extra zero byte in front.
    serial[0] &= 0x7f;
    BIGNUM* serialNumber = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(serialNumber, X509_get_serialNumber(certificate));
    BN_free(serialNumber);
    // The field counts from zero, so 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(certificate, 2);
    X509_gmtime_adj(X509_getm_notBefore(certificate), profile.notBefore);
    X509_gmtime_adj(X509_getm_notAfter(certificate), profile.notAfter);
    X509_set_pubkey(certificate, issued.key.get());
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("UpdateDeck simulator"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(profile.commonName.c_str()),
                               -1, -1, 0);
    // Without an issuer the certificate names itself, which is why its subject has to be filled in
    // before the issuer name is copied.
    X509* issuerCertificate = issuer ? issuer->certificate.get() : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(issuerCertificate));
    // The public key must be set by now, since the subject key identifier is a hash of it.
    bool ok = AddExtension(certificate, issuerCertificate, NID_basic_constraints,
                           profile.ca ? "critical,CA:TRUE" : "critical,CA:FALSE") &&
              AddExtension(certificate, issuerCertificate, NID_key_usage, profile.keyUsage) &&
              AddExtension(certificate, issuerCertificate, NID_subject_key_identifier, "hash");
    if (issuer) {
        // "keyid:always" fails when the issuer has no subject key identifier; a CA made by this
        // function got one in the step above.
        ok = ok && AddExtension(certificate, issuerCertificate, NID_authority_key_identifier,
                                "keyid:always");
    }
    if (!profile.extendedKeyUsage.empty()) {
        ok = ok && AddExtension(certificate, issuerCertificate, NID_ext_key_usage,
                                profile.extendedKeyUsage);
    }
    if (!profile.subjectAltName.empty()) {
        ok = ok && AddExtension(certificate, issuerCertificate, NID_subject_alt_name,
                                profile.subjectAltName);
    }
    // Signing comes last because the signature covers every field and extension set before it.
    // X509_sign returns the signature's size, so 0 means failure.
    EVP_PKEY* signer = issuer ? issuer->key.get() : issued.key.get();
    if (!ok || X509_sign(certificate, signer, EVP_sha256()) == 0) {
        return {};
    }
    return issued;
}

std::string AltNames(const std::string& host) {
    std::string names = "IP:127.0.0.1,DNS:localhost";
    if (host != "127.0.0.1" && host != "localhost" && !host.empty()) {
        names += (IsIpAddress(host) ? ",IP:" : ",DNS:") + host;
    }
    return names;
}

const Profile kCaProfile{"UpdateDeck simulator CA", true, "critical,keyCertSign,cRLSign", "", ""};
constexpr const char* kWrongHost = "wrong-host.invalid";

IssuedCertificate IssueServer(const std::string& host, TlsFault fault,
                              const IssuedCertificate& ca) {
    Profile profile{host.empty() ? "localhost" : host, false,
                    "critical,digitalSignature,keyEncipherment", "serverAuth", AltNames(host)};
    if (fault == TlsFault::WrongHost) {
        // The alternative names are replaced along with the common name, because TLS clients check
        // the host against them first and the loopback entries would still match.
        profile.commonName = kWrongHost;
        profile.subjectAltName = std::string("DNS:") + kWrongHost;
    } else if (fault == TlsFault::Expired) {
        // The start moves too, as the default of one hour ago would lie after the end. The result
        // ran from 31 days ago to one day ago.
        profile.notBefore = -31 * kDaySeconds;
        profile.notAfter = -kDaySeconds;
    }
    if (fault != TlsFault::OtherCa) {
        return Issue(profile, &ca);
    }
    // This second CA lives only for the call. The server certificate keeps its right names and
    // dates, so its issuer is the one thing for a client to object to.
    const IssuedCertificate stranger =
        Issue({"Another CA", true, "critical,keyCertSign,cRLSign", "", ""}, nullptr);
    return stranger.certificate ? Issue(profile, &stranger) : IssuedCertificate{};
}

}  // namespace

// `fault` keeps its value when no name matches.
bool ParseTlsFault(const std::string& text, TlsFault& fault) {
    static const std::pair<const char*, TlsFault> kinds[] = {{"other-ca", TlsFault::OtherCa},
                                                             {"wrong-host", TlsFault::WrongHost},
                                                             {"expired", TlsFault::Expired}};
    for (const auto& [name, kind] : kinds) {
        if (text == name) {
            fault = kind;
            return true;
        }
    }
    return false;
}

std::unique_ptr<SimCertificates> SimCertificates::Generate(const std::string& host,
                                                           TlsFault fault) {
    auto pki = std::make_unique<SimCertificates>();
    pki->ca = Issue(kCaProfile, nullptr);
    if (!pki->ca.certificate) {
        return nullptr;
    }
    pki->server = IssueServer(host, fault, pki->ca);
    // Signed by the CA in `pki` under every TlsFault, and without alternative names, as it stands
    // for a client and not a host.
    pki->client = Issue(
        {"UpdateDeck client", false, "critical,digitalSignature,keyEncipherment", "clientAuth", ""},
        &pki->ca);
    if (!pki->server.certificate || !pki->client.certificate) {
        return nullptr;
    }
    return pki;
}

std::string CertificatePem(X509* certificate) {
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), certificate);
    return BioText(bio.get());
}

std::string SimCertificates::CaPem() const {
    return CertificatePem(ca.certificate.get());
}

// Both parts are appended to the same BIO, so one file serves for certificate and key. The pass
// phrase goes in directly with its length, which is why no callback is given.
std::string SimCertificates::ClientPem(const std::string& passPhrase) const {
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), client.certificate.get());
    PEM_write_bio_PKCS8PrivateKey(bio.get(), client.key.get(), EVP_aes_256_cbc(), passPhrase.data(),
                                  static_cast<int>(passPhrase.size()), nullptr, nullptr);
    return BioText(bio.get());
}

}  // namespace updatedeck::sim
