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
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "cli_probe.h"
#include "command_table.h"
#include "config_profile.h"
#include "field_codecs.h"
#include "run_figures.h"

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
    qlx::bench::CliProbe probe;
    if (probe.run({QStringLiteral("read"), QStringLiteral("--json")}) != 0) {
        std::fprintf(stderr, "read failed: %s\n", qPrintable(probe.err()));
        return 1;
    }
    const QJsonObject board = QJsonDocument::fromJson(probe.out().toUtf8()).object();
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

    // The first two runs warm up.
    auto milliseconds = probe.timedRuns(2, runs, [&paths](int run) {
        return QStringList{QStringLiteral("write"), QStringLiteral("--profile"), paths.at(run % 2),
                           QStringLiteral("--with-name")};
    });
    if (!milliseconds) {
        return 1;
    }
    qlx::bench::printMedianAndFastest(std::move(*milliseconds));
    const int goalBytes = writeBytes(written) + readBytes(true);
    const int sentBytes = readBytes(true) + writeBytes(written) + readBytes(false);
    std::fprintf(stderr, "%.1f %d\n", goalBytes * kMillisecondsPerByte, goalBytes);
    std::fprintf(stderr, "%.1f %d\n", sentBytes * kMillisecondsPerByte, sentBytes);
    return 0;
}
