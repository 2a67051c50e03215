// Declares where the history is kept: the local database's file and, when configured, the shared
// PostgreSQL server, chosen from the command line, the environment and the settings file.
#pragma once

#include <QString>
#include <optional>

namespace qlx::history {

// A PostgreSQL server as a URL names it. There is never a password: libpq's password file
// (PGPASSFILE, ~/.pgpass) gives it.
struct ServerAddress {
    QString host;
    int port = 5432;
    QString user;  // empty: libpq's default (the operating-system user)
    QString database;

    // postgresql://user@host:port/database, as shown to the user.
    [[nodiscard]] QString shown() const;
};

struct ParsedServerUrl {
    std::optional<ServerAddress> address;
    QString problem;  // Portuguese, one line; empty when the URL is sound
};

// Reads postgresql://[user@]host[:port]/database (also postgres://). A URL carrying a password is
// refused, and the problem names it without the password.
ParsedServerUrl parseServerUrl(const QString& url);

// The URL, if any, in order of precedence: --history, QLX4200_HISTORY, then history/url in the
// settings file.
struct HistorySources {
    QString commandLineUrl;
    QString environmentUrl;
    QString settingsPath;  // the INI file; empty: none
};
QString configuredServerUrl(const HistorySources& sources);

// ~/.config/qlx4200-toolkit/qlx4200-toolkit.conf on Linux.
QString defaultSettingsPath();
// historico.sqlite in the application data folder.
QString defaultDatabasePath();
// The demonstration history beside the history file `databasePath`: where a simulated board's
// writes go, so they never mix with the real boards' (--sim, --demo).
QString demonstrationDatabasePath(const QString& databasePath);

inline constexpr const char* kHistoryEnvironmentVariable = "QLX4200_HISTORY";
inline constexpr const char* kDatabaseFileName = "historico.sqlite";
inline constexpr const char* kDemonstrationDatabaseFileName = "historico-demonstracao.sqlite";

}  // namespace qlx::history
