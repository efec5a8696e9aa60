#include "SoapRuntimePool.h"

#include <stdsoap2.h>

#include <algorithm>

namespace updatedeck {

namespace {

constexpr int kRuntimeModes = SOAP_C_UTFSTRING | SOAP_IO_KEEPALIVE;

// OpenSSL works out what a certificate's extensions say (key identifiers, constraints) on the
// first check that needs it and keeps the result in the certificate. On a context that several
// threads' handshakes share, the first handshakes would each find the trusted certificates not
// worked out yet, and one would write what another reads. Worked out here, before the context
// is shared, those certificates are only read afterwards.
void WorkOutCertificates(SSL_CTX* context) {
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(SSL_CTX_get_cert_store(context));
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
        if (X509* certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i))) {
            X509_check_purpose(certificate, -1, 0);
        }
    }
    if (X509* own = SSL_CTX_get0_certificate(context)) {
        X509_check_purpose(own, -1, 0);
    }
}

}  // namespace

// Frees idle runtimes only, so calls must have given theirs back. The owner goes last because Free
// reads its context for each runtime.
SoapRuntimePool::~SoapRuntimePool() {
    for (PooledRuntime& kept : idle_) {
        Free(kept.runtime);
    }
    if (tlsOwner_) {
        soap_free(tlsOwner_);
    }
}

// Closes the kept connection without waiting for the server's reply to the TLS close: the
// runtime would wait a round trip for it, per connection, one after another.
void SoapRuntimePool::Free(struct soap* runtime) const {
    if (runtime->ssl) {
        SSL_shutdown(runtime->ssl);
        SSL_set_shutdown(runtime->ssl, SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN);
    }
    if (tlsOwner_ && runtime->ctx == tlsOwner_->ctx) {
        runtime->ctx = nullptr;  // the owner frees it
    }
    soap_free(runtime);  // closes its connection too
}

int SoapRuntimePool::ShareTls(struct soap* runtime, const std::function<int(struct soap*)>& setUp) {
    if (runtime->ctx) {
        return setUp(runtime);
    }
    {
        std::lock_guard lock(tlsMutex_);
        if (!tlsOwner_) {
            struct soap* owner = soap_new1(kRuntimeModes);
            if (setUp(owner) != SOAP_OK || !owner->ctx) {
                soap_destroy(owner);  // the fault record of the failure
                soap_end(owner);
                soap_free(owner);
                return setUp(runtime);
            }
            // The file names and the pass phrase were needed to read the files only; they
            // belong to the caller.
            owner->keyfile = owner->password = owner->cafile = nullptr;
            SSL_CTX_set_default_passwd_cb_userdata(owner->ctx, nullptr);
            WorkOutCertificates(owner->ctx);
            tlsOwner_ = owner;
        }
    }
    runtime->ctx = tlsOwner_->ctx;
    runtime->ssl_flags = tlsOwner_->ssl_flags;
    runtime->fsslauth = tlsOwner_->fsslauth;
    runtime->fsslverify = tlsOwner_->fsslverify;
    return SOAP_OK;
}

std::string SoapRuntimePool::Origin(const std::string& endpoint) {
    const std::size_t scheme = endpoint.find("://");
    if (scheme == std::string::npos) {
        return {};
    }
    // The search starts behind "://", whose slashes would otherwise end the origin; without a path
    // the whole endpoint is kept.
    return endpoint.substr(0, endpoint.find('/', scheme + 3));
}

PooledRuntime SoapRuntimePool::Take(const std::string& endpoint) {
    {
        std::unique_lock lock(mutex_);
        given_.wait(lock, [this] { return !idle_.empty() || opening_ == 0 || made_ < reserved_; });
        if (!idle_.empty()) {
            const std::string origin = Origin(endpoint);
            auto found = std::find_if(idle_.rbegin(), idle_.rend(), [&](const PooledRuntime& kept) {
                return !origin.empty() && kept.origin == origin;
            });
            if (found == idle_.rend()) {
                found = idle_.rbegin();
            }
            PooledRuntime taken = std::move(*found);
            // A reverse iterator's base is one element further on, so it is advanced first to
            // erase the element found.
            idle_.erase(std::next(found).base());
            return taken;
        }
        ++made_;
    }
    PooledRuntime fresh;
    fresh.runtime = soap_new1(kRuntimeModes);
    return fresh;
}

void SoapRuntimePool::Give(PooledRuntime runtime) {
    if (!soap_valid_socket(runtime.runtime->socket)) {
        runtime.origin.clear();
    }
    {
        std::lock_guard lock(mutex_);
        if (runtime.ahead) {
            runtime.ahead = false;
            --opening_;
        }
        idle_.push_back(std::move(runtime));
    }
    // Wakes all waiters, since opening_ falling to 0 lets each of them go on, not just one.
    given_.notify_all();
}

int SoapRuntimePool::ReserveAhead(int wanted) {
    std::lock_guard lock(mutex_);
    // With wanted 4 and made_ 0 this reserves 3: if none is back yet, the first Take finds made_ 3
    // below reserved_ 4 and makes the fourth, while a further one waits.
    const int count = std::max(wanted - std::max(made_, 1), 0);
    made_ += count;
    opening_ += count;
    reserved_ = std::max(reserved_, wanted);
    return count;
}

PooledRuntime SoapRuntimePool::TakeAhead() {
    PooledRuntime fresh;
    fresh.runtime = soap_new1(kRuntimeModes);
    fresh.ahead = true;
    return fresh;
}

}  // namespace updatedeck
