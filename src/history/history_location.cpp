// Finds where the history is kept and reads the server's URL.
#include "history_location.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace qlx::history {

namespace {

// Works out where the history lives and turns a server URL into a checked ServerAddress.
// configuredServerUrl picks the URL's text by precedence and adds the TLS files named in the
// settings file; parseServerUrl takes such a text apart and stops at the first thing it does not
// accept. Its messages quote the URL as maskedServerUrl gives it, and that masking shares one
// pattern of secret names with the check of the query's parameters. The default paths come from
// Qt's standard folders, and nothing here opens a connection.
constexpr int kHighestPort = 65535;
const QString kMask = QStringLiteral("***");

// The libpq parameters a URL may carry: how the connection is protected, nothing else.
const QString kSslMode = QStringLiteral("sslmode");
// The order matters: parseServerUrl picks the ServerTls member by position in this list.
// configuredServerUrl looks up the same names under "history/" in the settings file.
const QStringList kTlsFileParameters{QStringLiteral("sslrootcert"), QStringLiteral("sslcert"),
                                     QStringLiteral("sslkey")};
// Compared exactly, so "Require" is refused; the refusal lists them in this order.
const QStringList kSslModes{QStringLiteral("disable"),   QStringLiteral("allow"),
                            QStringLiteral("prefer"),    QStringLiteral("require"),
                            QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

// password=…, sslpassword=…, pwd=…, senha=… in a query or a key=value text: the value, quoted
// or not, up to the next separator.
const QRegularExpression kSecretParameter(
    QStringLiteral(R"re(((?:\w*pass\w*|\w*pwd\w*|\w*senha\w*|\w*secret\w*)\s*=\s*))re"
                   R"re(('(?:[^'\\]|\\.)*'?|[^\s&;]*))re"),
    QRegularExpression::CaseInsensitiveOption);
// What may stand before the user name: the scheme however mistyped (postgresql://, postgresql//,
// postgresql:/, postgresql:).
const QRegularExpression kSchemePrefix(QStringLiteral(R"(^\s*(?:postgres(?:ql)?(?::/*|/+))?)"),
                                       QRegularExpression::CaseInsensitiveOption);

// user:password before the last "@": everything after the user name's colon is masked. Without
// an "@", a colon after the server that is not followed by a port may hide one too.
QString withoutUserPassword(const QString& text) {
    // The pattern can match an empty text, so a URL without a scheme gives 0 here, not -1.
    const qsizetype prefix = kSchemePrefix.match(text).capturedLength();
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    if (at >= prefix) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'), prefix);
        // A first colon that comes after the "@" belongs to the server part, as in "ana@srv:5432".
        if (colon < 0 || colon > at) {
            return text;
        }
        return text.left(colon + 1) + kMask + text.mid(at);
    }
    qsizetype authorityEnd = prefix;
    // The server part ends at the first "/", "?" or "#"; what follows is put back unchanged after
    // the mask.
    while (authorityEnd < text.size() && !QStringLiteral("/?#").contains(text.at(authorityEnd))) {
        ++authorityEnd;
    }
    const QString authority = text.mid(prefix, authorityEnd - prefix);
    // An IPv6 address's colons are its own.
    const qsizetype closing = authority.startsWith(QLatin1Char('['))
                                  ? authority.indexOf(QLatin1Char(']'))
                                  : qsizetype{-1};
    // In "[::1]:5432" the search starts at the "]" and so finds the port's colon. Without a
    // closing bracket it starts at the beginning.
    const qsizetype colon = authority.indexOf(QLatin1Char(':'), closing < 0 ? 0 : closing);
    if (colon < 0) {
        return text;
    }
    const QString after = authority.mid(colon + 1);
    if (after.isEmpty() ||
        std::all_of(after.begin(), after.end(), [](QChar c) { return c.isDigit(); })) {
        return text;
    }
    return text.left(prefix + colon + 1) + kMask + text.mid(authorityEnd);
}

// Empty when `path` can be handed to libpq as it is; otherwise why not.
QString fileProblem(const QString& parameter, const QString& path) {
    // A relative path would depend on the folder the program happens to run in.
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        return QStringLiteral("%1 precisa do caminho completo de um arquivo").arg(parameter);
    }
    // Qt's PostgreSQL driver turns every ";" of its options into a separator.
    if (path.contains(QLatin1Char(';')) || std::any_of(path.begin(), path.end(), [](QChar c) {
            return c.category() == QChar::Other_Control;
        })) {
        return QStringLiteral("o caminho de %1 não pode ter \";\" nem caracteres de controle")
            .arg(parameter);
    }
    return {};
}

}  // namespace

QString maskedServerUrl(const QString& text) {
    // Decoded first, so an encoded colon or parameter name is masked as a plain one is.
    QString shown = QUrl::fromPercentEncoding(text.trimmed().toUtf8());
    // The back reference keeps the name and the equals sign: "sslpassword=abc&x=1" becomes
    // "sslpassword=***&x=1".
    shown.replace(kSecretParameter, QStringLiteral("\\1") + kMask);
    return withoutUserPassword(shown);
}

QString ServerAddress::shown() const {
    // An IPv6 host is kept without brackets and needs them back here, or its colons would run into
    // the port's: "::1" is shown as "[::1]:5432".
    const QString server =
        host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    // One arg() call with all the values replaces them in a single pass, so a "%1" inside a user
    // or database name stays plain text. The TLS files are left out of the text.
    return QStringLiteral("postgresql://%1%2:%3/%4%5")
        .arg(user.isEmpty() ? QString() : user + QLatin1Char('@'), server, QString::number(port),
             database, tls.mode.isEmpty() ? QString() : QStringLiteral("?sslmode=") + tls.mode);
}

bool ServerAddress::onThisComputer() const {
    const QString name = host.toLower();
    return name == QLatin1String("localhost") || name == QLatin1String("127.0.0.1") ||
           name == QLatin1String("::1") || name.startsWith(QLatin1Char('/'));
}

QString ServerAddress::sslMode() const {
    // An explicit mode wins even for another computer; on this computer an absent mode stays
    // empty.
    if (!tls.mode.isEmpty() || onThisComputer()) {
        return tls.mode;
    }
    return QStringLiteral("verify-full");
}

QString ServerAddress::unverifiedNotice() const {
    // Past this test tls.mode cannot be empty, since an empty one would have given verify-full.
    // "verify-ca" gets the notice too, because it does not check the host name.
    if (onThisComputer() || sslMode() == QLatin1String("verify-full")) {
        return {};
    }
    // shown() carries the URL's sslmode, which is what lowered it.
    return QStringLiteral(
               "Atenção: o histórico vai ao servidor %1 sem criptografia verificada, como o "
               "sslmode do endereço pede: números de série, nomes e gravações podem ser lidos ou "
               "trocados no caminho. Sem o sslmode, o certificado e o nome do servidor são "
               "conferidos.")
        .arg(shown());
}

ParsedServerUrl parseServerUrl(const QString& url) {
    const QString trimmed = url.trimmed();
    const QString shown = maskedServerUrl(trimmed);
    const QUrl parsed(trimmed, QUrl::StrictMode);
    // Each refusal goes through here, so address is empty exactly when problem is filled.
    const auto fail = [&shown](const QString& why) {
        return ParsedServerUrl{
            std::nullopt,
            QStringLiteral("endereço do histórico \"%1\" inválido: %2").arg(shown, why)};
    };
    const QString scheme = parsed.scheme().toLower();
    // QUrl also accepts forms without "//", such as "postgresql:/banco", so the separator is
    // checked in the text itself.
    if (!parsed.isValid() || scheme.isEmpty() ||
        !trimmed.mid(scheme.size()).startsWith(QStringLiteral("://"))) {
        return fail(QStringLiteral("o formato é postgresql://usuário@servidor:porta/banco"));
    }
    if (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres")) {
        return fail(
            QStringLiteral("esquema \"%1\" desconhecido; use postgresql://").arg(parsed.scheme()));
    }
    const QString noPassword = QStringLiteral(
        "a senha não pode ir no endereço; deixe-a no arquivo de senhas do PostgreSQL (~/.pgpass ou "
        "PGPASSFILE)");
    // The second test catches a colon with an empty password after it, as in "ana:@srv".
    if (!parsed.password().isEmpty() || parsed.userInfo().contains(QLatin1Char(':'))) {
        return fail(noPassword);
    }
    // An encoded colon would reach the server (and its log) as part of the user name.
    if (parsed.userName().contains(QLatin1Char(':'))) {
        return fail(
            QStringLiteral("o nome de usuário não pode ter dois-pontos (seria uma senha?); ") +
            noPassword);
    }
    if (parsed.host().isEmpty()) {
        return fail(QStringLiteral("falta o servidor"));
    }
    // A URL without a port gets 5432; an explicit 0 is refused below.
    const int port = parsed.port(5432);
    if (port < 1 || port > kHighestPort) {
        return fail(QStringLiteral("porta inválida"));
    }
    QString database = parsed.path();
    if (database.startsWith(QLatin1Char('/'))) {
        database.remove(0, 1);
    }
    // The path must be a single name: "/banco" gives "banco", while "/", an empty path and "/a/b"
    // are refused.
    if (database.isEmpty() || database.contains(QLatin1Char('/'))) {
        return fail(QStringLiteral("falta o nome do banco depois da barra"));
    }
    // True for a bare "#" as well, not just for a fragment with text.
    if (parsed.hasFragment()) {
        return fail(QStringLiteral("nada pode vir depois de \"#\""));
    }
    ServerTls tls;
    // Names and values are compared after percent-decoding. When an accepted parameter is
    // repeated, the last value stays.
    for (const auto& [key, value] : QUrlQuery(parsed).queryItems(QUrl::FullyDecoded)) {
        // The pattern expects an equals sign after the name, so one is added. Testing this before
        // the accepted names lets "sslpassword" get the advice about the password file instead of
        // the general refusal.
        if (kSecretParameter.match(key + QLatin1Char('=')).hasMatch()) {
            return fail(noPassword);
        }
        if (key == kSslMode) {
            if (!kSslModes.contains(value)) {
                return fail(QStringLiteral("sslmode precisa ser um destes: %1")
                                .arg(kSslModes.join(QStringLiteral(", "))));
            }
            tls.mode = value;
        } else if (kTlsFileParameters.contains(key)) {
            const QString problem = fileProblem(key, value);
            if (!problem.isEmpty()) {
                return fail(problem);
            }
            (key == kTlsFileParameters.at(0)   ? tls.rootCertificate
             : key == kTlsFileParameters.at(1) ? tls.certificate
                                               : tls.key) = value;
        } else {
            return fail(QStringLiteral("o parâmetro \"%1\" não é aceito; aceitos: sslmode, %2")
                            .arg(key, kTlsFileParameters.join(QStringLiteral(", "))));
        }
    }
    return {ServerAddress{parsed.host(), port, parsed.userName(), database, tls}, QString()};
}

QString configuredServerUrl(const HistorySources& sources) {
    // Checked once, so a missing file makes each setting empty and leaves the URL as it was given.
    const bool settingsFile =
        !sources.settingsPath.isEmpty() && QFile::exists(sources.settingsPath);
    const auto setting = [&sources, settingsFile](const QString& key) {
        return settingsFile ? QSettings(sources.settingsPath, QSettings::IniFormat)
                                  .value(QStringLiteral("history/") + key)
                                  .toString()
                                  .trimmed()
                            : QString();
    };
    // Each source is trimmed before the test, so one holding only spaces counts as absent and the
    // next is tried.
    QString url = sources.commandLineUrl.trimmed();
    if (url.isEmpty()) {
        url = sources.environmentUrl.trimmed();
    }
    if (url.isEmpty()) {
        url = setting(QStringLiteral("url"));
    }
    QUrl withFiles(url, QUrl::StrictMode);
    // The TLS files are added whichever source gave the URL, but only to a URL that QUrl can
    // parse.
    if (!settingsFile || url.isEmpty() || !withFiles.isValid()) {
        return url;  // a URL that cannot be read is refused as it came
    }
    QUrlQuery query(withFiles);
    bool added = false;
    for (const QString& parameter : kTlsFileParameters) {
        const QString file = setting(parameter);
        // A file named in the URL itself wins over the one in the settings file.
        if (!file.isEmpty() && !query.hasQueryItem(parameter)) {
            // Encoding keeps a "&" or "#" in a file name from ending the parameter; "/" stays
            // readable: "/etc/ca raiz.pem" becomes "/etc/ca%20raiz.pem".
            query.addQueryItem(parameter, QString::fromUtf8(QUrl::toPercentEncoding(file, "/")));
            added = true;
        }
    }
    // With nothing added, the text goes back exactly as written, not as QUrl would write it.
    if (!added) {
        return url;
    }
    withFiles.setQuery(query);
    // Fully encoded, so that a strict parse can read the result again.
    return withFiles.toString(QUrl::FullyEncoded);
}

QString defaultSettingsPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("qlx4200-toolkit/qlx4200-toolkit.conf"));
}

QString defaultDatabasePath() {
    // Both programs keep one history: the desktop tool's data folder, whichever program asks.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("qlx4200-toolkit/") + QLatin1String(kDatabaseFileName));
}

// Only the folder of databasePath is used; its file name is replaced.
QString demonstrationDatabasePath(const QString& databasePath) {
    return QFileInfo(databasePath).dir().filePath(QLatin1String(kDemonstrationDatabaseFileName));
}

}  // namespace qlx::history
