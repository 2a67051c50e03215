// Runs the real qlx4200-cli with the data and settings folders of a test's own home.
#pragma once

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qlx::cli {

// Runs the real program with the data and settings folders of `home`, without the history,
// operator and work-order variables of the computer it runs on; returns its exit code (-1 when
// it did not end normally). `unset` names further variables the program runs without, `set`
// variables it runs with.
inline int runProgram(const QTemporaryDir& home, const QStringList& arguments, QString* output,
                      const QStringList& unset = {}, const QMap<QString, QString>& set = {}) {
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    for (const char* name : {"QLX4200_HISTORY", "QLX4200_OPERATOR", "QLX4200_WORK_ORDER"}) {
        environment.remove(QString::fromLatin1(name));
    }
    for (const QString& name : unset) {
        environment.remove(name);
    }
    for (auto entry = set.cbegin(); entry != set.cend(); ++entry) {
        environment.insert(entry.key(), entry.value());
    }
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(QLX_CLI_PROGRAM), arguments);
    cli.waitForFinished(30000);
    *output = QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError());
    return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
}

}  // namespace qlx::cli
