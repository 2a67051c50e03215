// Certificates of a test's own, made with openssl when the test runs: a certificate authority
// that signs the server's certificate (for 127.0.0.2 only) and a client's, and a second
// authority that signs nothing the server shows.
#pragma once

#include <QFile>
#include <QTemporaryDir>

#include "run_program.h"

namespace qlx {

class TestCertificates {
  public:
    // The address the server's certificate names; any other address is a wrong host.
    static constexpr const char* kServerAddress = "127.0.0.2";
    // The role the client's certificate names (its common name).
    static constexpr const char* kClientRole = "bancada_certificado";

    // Empty when every file is made; otherwise why not.
    QString make() {
        if (!dir_.isValid()) {
            return QStringLiteral("no temporary folder");
        }
        const QString serverNames =
            QStringLiteral("subjectAltName=IP:%1\n").arg(QLatin1String(kServerAddress));
        const QString client = QStringLiteral("extendedKeyUsage=clientAuth\n");
        QString why = authority(QStringLiteral("ca"));
        if (why.isEmpty()) {
            why = authority(QStringLiteral("other-ca"));
        }
        if (why.isEmpty()) {
            why =
                signedBy(QStringLiteral("server"),
                         QStringLiteral("/CN=%1").arg(QLatin1String(kServerAddress)), serverNames);
        }
        if (why.isEmpty()) {
            why = signedBy(QStringLiteral("client"),
                           QStringLiteral("/CN=%1").arg(QLatin1String(kClientRole)), client);
        }
        return why;
    }

    // ca.crt, other-ca.crt, server.crt, server.key, client.crt, client.key.
    [[nodiscard]] QString path(const QString& name) const { return dir_.filePath(name); }

  private:
    QString openssl(const QStringList& arguments) {
        QString output;
        if (!runProgram(QStringLiteral("openssl"), arguments, dir_.path(), &output)) {
            return QStringLiteral("openssl %1 failed: %2").arg(arguments.value(0), output);
        }
        return {};
    }

    QStringList newKey(const QString& name) const {
        return {QStringLiteral("-newkey"),          QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"),         QStringLiteral("ec_paramgen_curve:prime256v1"),
                QStringLiteral("-nodes"),           QStringLiteral("-keyout"),
                path(name + QStringLiteral(".key"))};
    }

    QString authority(const QString& name) {
        return openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey(name) +
                       QStringList{QStringLiteral("-out"), path(name + QStringLiteral(".crt")),
                                   QStringLiteral("-days"), QStringLiteral("2"),
                                   QStringLiteral("-subj"), QStringLiteral("/CN=QLX test ") + name,
                                   QStringLiteral("-addext"),
                                   QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                   QStringLiteral("-addext"),
                                   QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
    }

    QString signedBy(const QString& name, const QString& subject, const QString& extensions) {
        const QString request = path(name + QStringLiteral(".csr"));
        const QString extensionFile = path(name + QStringLiteral(".ext"));
        QFile file(extensionFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(extensions.toUtf8()) < 0) {
            return QStringLiteral("cannot write ") + extensionFile;
        }
        file.close();
        QString why =
            openssl(QStringList{QStringLiteral("req")} + newKey(name) +
                    QStringList{QStringLiteral("-out"), request, QStringLiteral("-subj"), subject});
        if (why.isEmpty()) {
            why = openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                           request, QStringLiteral("-CA"), path(QStringLiteral("ca.crt")),
                           QStringLiteral("-CAkey"), path(QStringLiteral("ca.key")),
                           QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                           QStringLiteral("2"), QStringLiteral("-extfile"), extensionFile,
                           QStringLiteral("-out"), path(name + QStringLiteral(".crt"))});
        }
        // libpq and the server take a private key only when no one else may read it.
        QFile::setPermissions(path(name + QStringLiteral(".key")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return why;
    }

    QTemporaryDir dir_;
};

}  // namespace qlx
