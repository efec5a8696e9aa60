#pragma once

#include <string_view>

namespace updatedeck::bench {

enum class HelloKind {
    NotHello,  // not the start of a TLS client hello
    Fresh,     // a new session: the full handshake with the certificate
    Resuming,  // offers a kept session (a TLS 1.3 pre-shared key or a TLS 1.2 ticket)
};

// What the first bytes a client sent on a connection open with.
HelloKind ReadClientHello(std::string_view bytes);

}  // namespace updatedeck::bench
