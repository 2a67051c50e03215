// Entry point of the QLX-4200 Toolkit.
#include <QApplication>
#include <QCommandLineParser>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "config_profile.h"
#include "console.h"
#include "default_app_bar.h"
#include "demo_board.h"
#include "diagnostic_log.h"
#include "global_variables.h"
#include "history_location.h"
#include "home_page.h"
#include "menu_widgets.h"
#include "my_app.h"
#include "navigator.h"
#include "page_flow.h"
#include "qlx_version.h"
#include "qt_message_log.h"
#include "recording_guard.h"
#include "serial_management.h"
#include "theme.h"

namespace {

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

// Qt's own help text is in English; the program's users read Portuguese.
QString helpText() {
    return QStringLiteral(
        "Uso: qlx4200-toolkit [opções]\n"
        "Configura e acompanha a placa transmissora QLX-4200 ligada por USB.\n"
        "\n"
        "Opções:\n"
        "  -h, --help     mostra esta ajuda\n"
        "  -v, --version  mostra a versão do programa\n"
        "  --demo         usa uma placa simulada em vez de uma porta USB; a barra do\n"
        "                 aplicativo mostra \"Demonstração\"; suas gravações vão para\n"
        "                 historico-demonstracao.sqlite, fora do histórico real, nunca\n"
        "                 para o servidor, e aparecem como \"simulada\"\n"
        "  --history URL  o servidor PostgreSQL compartilhado do histórico,\n"
        "                 postgresql://usuário@servidor:porta/banco (sem senha: ela vem de\n"
        "                 ~/.pgpass ou PGPASSFILE); sem esta opção, vale QLX4200_HISTORY\n"
        "                 e depois history/url em ~/.config/qlx4200-toolkit/qlx4200-toolkit.conf\n"
        "  --bench ARQUIVO  modo bancada: aplica o perfil ARQUIVO (o JSON de\n"
        "                 qlx4200-cli read --json) a cada placa assim que ela é conectada e\n"
        "                 confere lendo de volta; cada placa mantém o seu nome\n"
        "\n"
        "Cada gravação na placa entra no histórico, historico.sqlite na pasta de dados.\n"
        "As linhas de diagnóstico vão para a saída padrão e para o arquivo diagnostico.log\n"
        "na pasta de dados do programa (o caminho aparece na página de informações).\n");
}

// Qt's parser words its errors in English ("Unknown option", "Missing value after"): the
// command line's mistakes are named here in Portuguese, from what the parser found.
QString commandLineError(const QCommandLineParser& parser, const QStringList& arguments,
                         const QStringList& optionsWithValue) {
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
        const QString& name = unknown.first();
        return QStringLiteral("opção desconhecida \"%1%2\"")
            .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
    }
    const QString last = arguments.size() > 1 ? arguments.last() : QString();
    for (const QString& name : optionsWithValue) {
        if (last == QStringLiteral("--") + name || last == QStringLiteral("-") + name) {
            return QStringLiteral("falta o valor depois de \"%1\"").arg(last);
        }
    }
    return QStringLiteral("linha de comando inválida");
}

// Runs `action` once, when a home page first shows.
void whenHomePageFirstShows(qlx::ui::Navigator* navigator,
                            std::function<void(qlx::ui::HomePage*)> action) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(navigator, &qlx::ui::Navigator::topChanged, navigator,
                                   [connection, action = std::move(action)](QWidget* page) {
                                       if (auto* home = qobject_cast<qlx::ui::HomePage*>(page)) {
                                           QObject::disconnect(*connection);
                                           action(home);
                                       }
                                   });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("qlx4200-toolkit"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QLX_VERSION));

    // Parsed before the GUI starts, so --help and --version work without a display.
    QCommandLineParser parser;
    // Described in helpText(), not here: Qt's own help would be in English.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption demo(QStringLiteral("demo"));
    const QCommandLineOption historyUrl(QStringLiteral("history"), QString(),
                                        QStringLiteral("URL"));
    const QCommandLineOption bench(QStringLiteral("bench"), QString(), QStringLiteral("ARQUIVO"));
    parser.addOptions({help, version, demo, historyUrl, bench});
    // A first pass answers --help and --version without a display; the second, after Qt has
    // taken its own options (-platform…), rejects unknown ones.
    parser.parse(argumentList(argc, argv));
    if (parser.isSet(help)) {
        std::fputs(helpText().toUtf8().constData(), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }

    // Started from the desktop menu nobody sees standard output: the lines are also kept in a
    // bounded file beside the recording journals, for support. Qt's own messages go there alone,
    // from the application's start, never to the terminal. Declared before the application and
    // the window, so it outlives the link's thread and its last lines.
    qlx::DiagnosticLog diagnosticLog(qlx::ui::RecordingGuard::defaultJournalFolder());
    const qlx::QtMessagesToLog qtMessages(diagnosticLog, QStringLiteral("qlx4200-toolkit"));
    const qlx::ConsoleSinkScope keepLines([&diagnosticLog](const QString& line) {
        qlx::writeToStandardOutput(line);
        diagnosticLog.append(line);
    });

    QApplication app(argc, argv);
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "qlx4200-toolkit: %s (veja qlx4200-toolkit --help)\n",
                     commandLineError(parser, QCoreApplication::arguments(),
                                      {QStringLiteral("history"), QStringLiteral("bench")})
                         .toUtf8()
                         .constData());
        return 2;
    }
    qlx::ui::MyApp::configure(app);

    // A bad profile is refused before the window opens, with every problem, and nothing is sent.
    std::optional<qlx::ConfigProfile> benchProfile;
    if (parser.isSet(bench)) {
        const QString path = parser.value(bench);
        const qlx::ProfileReading reading = qlx::readProfileFile(path);
        const QStringList& problems = reading.problems;
        benchProfile = reading.profile;
        for (const QString& problem : problems) {
            std::fprintf(stderr, "qlx4200-toolkit: %s: %s\n", qPrintable(path),
                         problem.toUtf8().constData());
        }
        if (!benchProfile) {
            std::fputs("qlx4200-toolkit: perfil recusado; nada foi enviado\n", stderr);
            return 2;
        }
    }

    qlx::ui::AppConfig config;
    config.diagnosticLogPath = diagnosticLog.path();
    config.historyServerUrl = qlx::history::configuredServerUrl(
        {parser.value(historyUrl), qEnvironmentVariable(qlx::history::kHistoryEnvironmentVariable),
         qlx::history::defaultSettingsPath()});
    int demoPage = 0;
    if (parser.isSet(demo)) {
        app.setProperty(qlx::ui::kDemoModeProperty, true);
        qlx::ui::useDemoBoard(config);
        // For screenshots: QLX_DEMO_DARK=1 stands for a dark system theme; QLX_DEMO_PAGE 0 to 2
        // opens that tab, 3 the warranty page over the home page.
        if (qEnvironmentVariableIntValue("QLX_DEMO_DARK") == 1) {
            QApplication::setPalette(qlx::ui::darkPalette());
        }
        demoPage = qEnvironmentVariableIntValue("QLX_DEMO_PAGE");
        qlx::deviceState().indiceMenuSelecionado = std::clamp(demoPage, 0, 2);
    } else {
        config.backend = qlx::makeLibserialportBackend();
    }

    qlx::ui::MyApp shell(config);
    if (benchProfile) {
        shell.pageFlow().startBench(*benchProfile, false);
    }
    if (demoPage == 3) {
        whenHomePageFirstShows(shell.navigator(), [&shell](qlx::ui::HomePage* /*home*/) {
            shell.pageFlow().openWarranty();
        });
    }
    // QLX_DEMO_RECORD=1 presses the record button once the home page shows: a recording in
    // progress for screenshots and for the test that kills the program while it records.
    if (parser.isSet(demo) && qEnvironmentVariableIntValue("QLX_DEMO_RECORD") == 1) {
        whenHomePageFirstShows(shell.navigator(), [](qlx::ui::HomePage* home) {
            home->topMenu()->recordButton()->click();
        });
    }
    // A first look at the ports before the window opens; the result is not used.
    qlx::SerialManagement(config.backend, config.replyTimeoutMs).searchPorts();
    shell.show();
    return QApplication::exec();
}
