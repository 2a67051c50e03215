// Reads the database drivers' English messages in Portuguese, keeping them as the detail.
#include "server_error_text.h"

#include <array>

namespace qlx::history {

namespace {

// Both pointers refer to string literals, which live as long as the program, so a row owns nothing
// and the table can be constexpr.
struct KnownMessage {
    const char* contains;  // a part of the driver's text, compared without case
    const char* meaning;   // UTF-8
};

// The first match wins: more precise parts come before the general ones.
constexpr std::array kKnownMessages{
    KnownMessage{"password authentication failed", "usuário ou senha recusados pelo servidor"},
    KnownMessage{"no pg_hba.conf entry", "o servidor não aceita este computador com esse usuário"},
    KnownMessage{"does not exist", "o servidor não tem o banco de dados ou o usuário indicado"},
    KnownMessage{"connection refused",
                 "conexão recusada: nenhum servidor responde nesse endereço e porta"},
    KnownMessage{"could not translate host name", "nome de servidor desconhecido"},
    KnownMessage{"name or service not known", "nome de servidor desconhecido"},
    KnownMessage{"no route to host", "sem caminho de rede até o servidor"},
    KnownMessage{"network is unreachable", "sem caminho de rede até o servidor"},
    KnownMessage{"statement timeout", "o servidor demorou demais para responder"},
    KnownMessage{"timeout expired", "o servidor não respondeu a tempo"},
    KnownMessage{"timed out", "o servidor não respondeu a tempo"},
    KnownMessage{"certificate", "o certificado do servidor não foi aceito"},
    KnownMessage{"ssl", "a conexão criptografada com o servidor falhou"},
    KnownMessage{"closed the connection", "o servidor encerrou a conexão"},
    KnownMessage{"terminating connection", "o servidor encerrou a conexão"},
    KnownMessage{"permission denied", "o servidor negou a permissão a esse usuário"},
};

}  // namespace

// Scans the table in order and returns at the first hit, so row order decides when several parts
// occur: "SSL error: certificate verify failed" contains both "certificate" and "ssl", and gets
// the certificate meaning because that row comes first.
QString serverErrorText(const QString& detail) {
    for (const KnownMessage& known : kKnownMessages) {
        // Latin-1 reads one character per byte, so a part must stay plain ASCII; an accented one
        // stored as UTF-8 would not match.
        if (detail.contains(QLatin1String(known.contains), Qt::CaseInsensitive)) {
            // Passing both values in one arg() call keeps a "%1" or "%2" inside the driver's text
            // from being substituted.
            return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(known.meaning), detail);
        }
    }
    // An empty detail also ends here, since no part matches it.
    return QStringLiteral("resposta do servidor: %1").arg(detail);
}

}  // namespace qlx::history
