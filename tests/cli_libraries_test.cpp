// Which shared libraries the real qlx4200-cli loads: Qt Gui for report alone, whose drawing
// module it loads then; every other command starts as a QtCore program does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "cli_fixture.h"
#include "exit_codes.h"

namespace qlx::cli {
namespace {

// Without its drawing module, report says why and reads no board; the other commands never
// look for it.
TEST_F(CliTest, WithoutItsDrawingModuleReportSaysWhyAndReadsNoBoard) {
    const QTemporaryDir folder;
    reportModule = folder.filePath(QStringLiteral("libqlx4200-report-pdf.so"));
    const QString pdf = folder.filePath(QStringLiteral("placa.pdf"));
    EXPECT_EQ(run({QStringLiteral("report"), QStringLiteral("--pdf"), pdf}), kLinkFailure);
    EXPECT_EQ(err, QStringLiteral("qlx4200-cli: o relatório não pode ser desenhado: o módulo de "
                                  "desenho %1 não existe\n")
                       .arg(reportModule));
    EXPECT_TRUE(board->receivedFrames().isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(run({QStringLiteral("read")}), kSuccess) << err.toStdString();
}

}  // namespace
}  // namespace qlx::cli

#if defined(QLX_CLI_PROGRAM) && defined(__GLIBC__)
namespace qlx::cli {
namespace {

// What one run of the real program did: its exit code, its output and the file names of the
// shared libraries the dynamic loader initialised in it, which glibc's LD_DEBUG=libs tells.
struct ProgramRun {
    int exitCode = -1;
    QString output;
    QSet<QString> libraries;
};

ProgramRun runWatchingLibraries(const QTemporaryDir& home, const QStringList& arguments) {
    const QString traces = home.filePath(QStringLiteral("loader"));
    QDir(traces).removeRecursively();
    QDir().mkpath(traces);
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.remove(QStringLiteral("QLX4200_HISTORY"));
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), traces + QStringLiteral("/trace"));
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(QLX_CLI_PROGRAM), arguments);
    cli.waitForFinished(30000);
    ProgramRun run;
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.output = QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError());
    // One file per process, named after its id.
    const QRegularExpression initialised(QStringLiteral("calling init: (\\S+)"));
    for (const QString& name : QDir(traces).entryList(QDir::Files)) {
        QFile trace(QDir(traces).filePath(name));
        if (!trace.open(QIODevice::ReadOnly)) {
            continue;
        }
        auto matches = initialised.globalMatch(QString::fromLocal8Bit(trace.readAll()));
        while (matches.hasNext()) {
            run.libraries.insert(QFileInfo(matches.next().captured(1)).fileName());
        }
    }
    return run;
}

bool loadsQtGui(const ProgramRun& run) {
    return std::any_of(run.libraries.cbegin(), run.libraries.cend(), [](const QString& library) {
        return library.startsWith(QStringLiteral("libQt6Gui."));
    });
}

TEST(CliLibrariesTest, OnlyReportLoadsQtGui) {
    QTemporaryDir home;
    const QStringList sim{QStringLiteral("--sim"), QStringLiteral("-q")};
    const QList<QStringList> withoutDrawing{
        {QStringLiteral("--version")},
        sim + QStringList{QStringLiteral("read")},
        sim +
            QStringList{QStringLiteral("write"), QStringLiteral("--offset"), QStringLiteral("2.5")},
        sim + QStringList{QStringLiteral("watch"), QStringLiteral("--count"), QStringLiteral("1")},
        sim + QStringList{QStringLiteral("wait")},
        sim + QStringList{QStringLiteral("history")},
        {QStringLiteral("list")},
    };
    for (const QStringList& arguments : withoutDrawing) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramRun run = runWatchingLibraries(home, arguments);
        ASSERT_EQ(run.exitCode, kSuccess) << run.output.toStdString();
        ASSERT_TRUE(run.libraries.contains(QStringLiteral("libQt6Core.so.6")))
            << "the loader's trace was not read";
        EXPECT_FALSE(loadsQtGui(run)) << QStringList(run.libraries.cbegin(), run.libraries.cend())
                                             .join(QLatin1Char(' '))
                                             .toStdString();
    }

    // report loads the drawing, and its PDF is written.
    const QString pdf = home.filePath(QStringLiteral("placa.pdf"));
    const ProgramRun report = runWatchingLibraries(
        home, sim + QStringList{QStringLiteral("report"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(report.exitCode, kSuccess) << report.output.toStdString();
    EXPECT_TRUE(loadsQtGui(report));
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF-"));
}

}  // namespace
}  // namespace qlx::cli
#endif
