// Declares the libpq keywords that protect a connection to the history's server.
#pragma once

#include <QString>

#include "history_location.h"

namespace qlx::history {

// The system's certificate authorities (Debian's ca-certificates), for a server whose URL and
// settings name none. libpq 15 has no sslrootcert=system (that came with libpq 16).
inline constexpr const char* kSystemCertificateAuthorities = "/etc/ssl/certs/ca-certificates.crt";

// sslmode, sslrootcert, sslcert and sslkey for `address`, separated by ";" as
// QSqlDatabase::setConnectOptions takes them; values quoted for libpq. Empty for a server on this
// computer whose URL asks for nothing: libpq's defaults then.
QString tlsConnectOptions(const ServerAddress& address);

}  // namespace qlx::history
