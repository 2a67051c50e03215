// Turns the address's TLS wishes into libpq keywords.
#include "server_tls_options.h"

#include <QStringList>

namespace qlx::history {

namespace {

// libpq's quoting of a connection-string value: in single quotes, backslash and quote escaped.
QString quoted(QString value) {
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

}  // namespace

QString tlsConnectOptions(const ServerAddress& address) {
    const ServerTls& tls = address.tls;
    const QString mode = address.sslMode();
    QStringList options;
    if (!mode.isEmpty()) {
        // Given explicitly, so neither PGSSLMODE nor libpq's default "prefer" decides.
        options << QStringLiteral("sslmode=") + mode;
    }
    const bool verifies =
        mode == QLatin1String("verify-full") || mode == QLatin1String("verify-ca");
    if (!tls.rootCertificate.isEmpty()) {
        options << QStringLiteral("sslrootcert=") + quoted(tls.rootCertificate);
    } else if (verifies) {
        // libpq would look for ~/.postgresql/root.crt and fail without it.
        options << QStringLiteral("sslrootcert=") +
                       quoted(QLatin1String(kSystemCertificateAuthorities));
    }
    if (!tls.certificate.isEmpty()) {
        options << QStringLiteral("sslcert=") + quoted(tls.certificate);
    }
    if (!tls.key.isEmpty()) {
        options << QStringLiteral("sslkey=") + quoted(tls.key);
    }
    return options.join(QLatin1Char(';'));
}

}  // namespace qlx::history
