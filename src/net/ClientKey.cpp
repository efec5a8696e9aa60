/*
 * Tries a PEM private key against a pass phrase with OpenSSL and keeps only the yes or no;
 * OpenSSL's error queue is emptied on either path.
 */
#include "ClientKey.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace updatedeck {

bool ClientKeyOpens(const std::string& pemFile, const std::string& passPhrase) {
    const std::unique_ptr<BIO, decltype(&BIO_free)> file(BIO_new_file(pemFile.c_str(), "r"),
                                                         &BIO_free);
    if (!file) {
        ERR_clear_error();
        return false;
    }
    // With no callback given, OpenSSL takes the last argument as the zero-terminated pass phrase
    // instead of prompting for one.
    EVP_PKEY* key = PEM_read_bio_PrivateKey(file.get(), nullptr, nullptr,
                                            const_cast<char*>(passPhrase.c_str()));
    ERR_clear_error();
    EVP_PKEY_free(key);
    return key != nullptr;
}

}  // namespace updatedeck
