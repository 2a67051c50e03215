// Declares where the history is kept: the local database's file and, when configured, the shared
// PostgreSQL server, chosen from the command line, the environment and the settings file.
#pragma once

#include <QString>
#include <optional>

namespace qlx::history {

// How the connection to the server is protected, as the URL (and the settings file) ask.
struct ServerTls {
    QString mode;             // libpq's sslmode; empty: the default for where the server is
    QString rootCertificate;  // sslrootcert; empty: the system's certificate authorities
    QString certificate;      // sslcert: this computer's client certificate
    QString key;              // sslkey: its private key
};

// A PostgreSQL server as a URL names it. There is never a password: libpq's password file
// (PGPASSFILE, ~/.pgpass) gives it.
struct ServerAddress {
    QString host;
    int port = 5432;
    QString user;  // empty: libpq's default (the operating-system user)
    QString database;
    ServerTls tls;

    // postgresql://user@host:port/database[?sslmode=…], as shown to the user.
    [[nodiscard]] QString shown() const;
    // localhost, 127.0.0.1, ::1 or a Unix socket's folder: the history does not leave the computer.
    [[nodiscard]] bool onThisComputer() const;
    // The sslmode the connection asks for: the URL's, else verify-full (TLS, the certificate and
    // the host name verified) for another computer; empty: libpq's default, on this computer.
    [[nodiscard]] QString sslMode() const;
    // What to tell the user once when the URL lowers the protection to another computer;
    // empty when the certificate and the host name are verified, or the server is this computer.
    [[nodiscard]] QString unverifiedNotice() const;
};

struct ParsedServerUrl {
    std::optional<ServerAddress> address;
    QString problem;  // Portuguese, one line; empty when the URL is sound
};

// Reads postgresql://[user@]host[:port]/database[?sslmode=…&sslrootcert=…&sslcert=…&sslkey=…]
// (also postgres://; the files as absolute paths). A URL carrying a password, or a user name with
// a colon, is refused; the problem shows the URL with anything that may be a secret masked.
ParsedServerUrl parseServerUrl(const QString& url);

// The text as a message may show it, in whatever form it came: a password between user and "@",
// a password=… parameter (URL or key=value form), percent-encoded or not, becomes ***.
QString maskedServerUrl(const QString& text);

// The URL, if any, in order of precedence: --history, QLX4200_HISTORY, then history/url in the
// settings file. The settings file's history/sslrootcert, history/sslcert and history/sslkey are
// added to it as parameters where the URL names no file of its own.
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
