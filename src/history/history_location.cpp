// Finds where the history is kept and reads the server's URL.
#include "history_location.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace qlx::history {

namespace {

constexpr int kHighestPort = 65535;

// The URL as the user may see it: whatever stood between "//" and "@" loses its password.
QString withoutPassword(const QString& url) {
    const qsizetype start = url.indexOf(QStringLiteral("://"));
    const qsizetype at = url.lastIndexOf(QLatin1Char('@'));
    if (start < 0 || at < start) {
        return url;
    }
    const qsizetype colon = url.indexOf(QLatin1Char(':'), start + 3);
    if (colon < 0 || colon > at) {
        return url;
    }
    return url.left(colon) + QStringLiteral(":***") + url.mid(at);
}

}  // namespace

QString ServerAddress::shown() const {
    return QStringLiteral("postgresql://%1%2:%3/%4")
        .arg(user.isEmpty() ? QString() : user + QLatin1Char('@'), host, QString::number(port),
             database);
}

ParsedServerUrl parseServerUrl(const QString& url) {
    const QString trimmed = url.trimmed();
    const QString shown = withoutPassword(trimmed);
    const QUrl parsed(trimmed, QUrl::StrictMode);
    const auto fail = [&shown](const QString& why) {
        return ParsedServerUrl{
            std::nullopt,
            QStringLiteral("endereço do histórico \"%1\" inválido: %2").arg(shown, why)};
    };
    if (!parsed.isValid() || !trimmed.contains(QStringLiteral("://"))) {
        return fail(QStringLiteral("o formato é postgresql://usuário@servidor:porta/banco"));
    }
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres")) {
        return fail(
            QStringLiteral("esquema \"%1\" desconhecido; use postgresql://").arg(parsed.scheme()));
    }
    if (!parsed.password().isEmpty() || parsed.userInfo().contains(QLatin1Char(':'))) {
        return fail(
            QStringLiteral("a senha não pode ir no endereço; deixe-a no arquivo de senhas "
                           "do PostgreSQL (~/.pgpass ou PGPASSFILE)"));
    }
    if (parsed.host().isEmpty()) {
        return fail(QStringLiteral("falta o servidor"));
    }
    const int port = parsed.port(5432);
    if (port < 1 || port > kHighestPort) {
        return fail(QStringLiteral("porta inválida"));
    }
    QString database = parsed.path();
    if (database.startsWith(QLatin1Char('/'))) {
        database.remove(0, 1);
    }
    if (database.isEmpty() || database.contains(QLatin1Char('/'))) {
        return fail(QStringLiteral("falta o nome do banco depois da barra"));
    }
    if (parsed.hasQuery() || parsed.hasFragment()) {
        return fail(QStringLiteral("parâmetros depois do nome do banco não são aceitos"));
    }
    return {ServerAddress{parsed.host(), port, parsed.userName(), database}, QString()};
}

QString configuredServerUrl(const HistorySources& sources) {
    if (!sources.commandLineUrl.trimmed().isEmpty()) {
        return sources.commandLineUrl.trimmed();
    }
    if (!sources.environmentUrl.trimmed().isEmpty()) {
        return sources.environmentUrl.trimmed();
    }
    if (sources.settingsPath.isEmpty() || !QFile::exists(sources.settingsPath)) {
        return {};
    }
    const QSettings settings(sources.settingsPath, QSettings::IniFormat);
    return settings.value(QStringLiteral("history/url")).toString().trimmed();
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

QString demonstrationDatabasePath(const QString& databasePath) {
    return QFileInfo(databasePath).dir().filePath(QLatin1String(kDemonstrationDatabaseFileName));
}

}  // namespace qlx::history
