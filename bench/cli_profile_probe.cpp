// Times `qlx4200-cli write --profile` inside one process: the connection's read, a whole
// profile's writes (every field differs from the board) and the verifying read, through
// libserialport, beside the wire's floor for the same bytes. Built with the modem-line shim, so
// it can open qlx4200-sim's pseudo-terminal where scripts/measure_cli_read.sh presents it as
// the USB port /dev/ttyACM0.
//   cli_profile_probe [runs]
// Prints on standard error, in milliseconds: "median fastest" of the runs, then the floor of
// the profile's writes and one configuration read, then the floor of every byte the run sends
// and receives.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "command_table.h"
#include "config_profile.h"
#include "environment.h"
#include "field_codecs.h"
#include "run_figures.h"
#include "runner.h"
#include "terminal.h"

namespace {

// 115200 baud, 8N1: ten bit times a byte.
constexpr double kMillisecondsPerByte = 10.0 * 1000.0 / 115200.0;

int requestBytes(qlx::ComandosUART /*command*/, const QString& payload = QString()) {
    return 3 + static_cast<int>(payload.size());
}

int replyBytes(qlx::ComandosUART command) { return qlx::commandEntry(command)->replyLength; }

// The bytes of the writes of `values` and their acknowledgements.
int writeBytes(const qlx::FieldValues& values) {
    int bytes = 0;
    for (const qlx::BoardField field : qlx::kAllBoardFields) {
        const qlx::ComandosUART command = qlx::defineCommandOf(field);
        bytes += requestBytes(command, qlx::encodeFieldPayload(field, values[field])) +
                 replyBytes(command);
    }
    return bytes;
}

int readBytes(bool withIdentity) {
    int bytes = 0;
    for (const qlx::BoardField field : qlx::kAllBoardFields) {
        bytes += requestBytes(qlx::readCommandOf(field)) + replyBytes(qlx::readCommandOf(field));
    }
    if (withIdentity) {
        for (const qlx::IdentityField field : qlx::kAllIdentityFields) {
            bytes +=
                requestBytes(qlx::readCommandOf(field)) + replyBytes(qlx::readCommandOf(field));
        }
    }
    return bytes;
}

// Two profiles that differ in every field, so each run writes all of them.
QJsonObject edited(QJsonObject profile, bool second) {
    profile.insert(QStringLiteral("inputLetter"),
                   second ? QStringLiteral("C") : QStringLiteral("D"));
    profile.remove(QStringLiteral("input"));
    profile.insert(QStringLiteral("outputLetter"),
                   second ? QStringLiteral("G") : QStringLiteral("A"));
    profile.remove(QStringLiteral("output"));
    profile.insert(QStringLiteral("offset"), second ? 2.5 : 1.25);
    profile.insert(QStringLiteral("rangeMin"), second ? 10 : 0);
    profile.insert(QStringLiteral("rangeMax"), second ? 90 : 100);
    profile.insert(QStringLiteral("errorSignal"),
                   second ? QStringLiteral("max") : QStringLiteral("min"));
    profile.insert(QStringLiteral("updateRate"), second ? 5 : 1);
    profile.insert(QStringLiteral("name"),
                   second ? QStringLiteral("Perfil B") : QStringLiteral("Perfil A"));
    return profile;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    qlx::cli::Terminal terminal(outStream, errStream);
    qlx::cli::Environment environment;
    environment.linkFor = [](bool) { return qlx::cli::serialPortLink(); };

    if (qlx::cli::runCli({QStringLiteral("read"), QStringLiteral("--json")}, environment,
                         terminal) != 0) {
        std::fprintf(stderr, "read failed: %s\n", qPrintable(err));
        return 1;
    }
    const QJsonObject board = QJsonDocument::fromJson(out.toUtf8()).object();
    QTemporaryDir folder;
    QStringList paths;
    qlx::FieldValues written;
    for (const bool second : {false, true}) {
        const QString path =
            folder.filePath(second ? QStringLiteral("b.json") : QStringLiteral("a.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return 1;
        }
        const QByteArray text = QJsonDocument(edited(board, second)).toJson();
        file.write(text);
        paths.append(path);
        written = qlx::readProfile(text).profile->values;
    }

    std::vector<double> milliseconds;
    for (int run = 0; run <= runs + 1; ++run) {
        out.clear();
        const auto start = std::chrono::steady_clock::now();
        const int code = qlx::cli::runCli({QStringLiteral("write"), QStringLiteral("--profile"),
                                           paths.at(run % 2), QStringLiteral("--with-name")},
                                          environment, terminal);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        if (code != 0) {
            std::fprintf(stderr, "write failed with %d: %s\n", code, qPrintable(err));
            return 1;
        }
        if (run > 1) {  // the first two runs warm up
            milliseconds.push_back(took.count());
        }
    }
    qlx::bench::printMedianAndFastest(std::move(milliseconds));
    const int goalBytes = writeBytes(written) + readBytes(true);
    const int sentBytes = readBytes(true) + writeBytes(written) + readBytes(false);
    std::fprintf(stderr, "%.1f %d\n", goalBytes * kMillisecondsPerByte, goalBytes);
    std::fprintf(stderr, "%.1f %d\n", sentBytes * kMillisecondsPerByte, sentBytes);
    return 0;
}
