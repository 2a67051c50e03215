// Declares the commands and options of qlx4200-cli and the parsed command line.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace qlx::cli {

enum class Command { none, list, read, write, watch, wait, history, report, check };

QString commandName(Command command);

// One parsed command line.
struct Invocation {
    Command command = Command::none;
    bool sim = false;
    bool verbose = false;  // the link's diagnostic lines go to standard error
    bool help = false;
    bool version = false;
    std::optional<double> timeoutSeconds;  // --timeout: the whole run's limit
    QMap<QString, QString> options;        // long name without "--" -> value ("" for a flag)

    [[nodiscard]] bool has(const QString& name) const { return options.contains(name); }
    [[nodiscard]] QString value(const QString& name) const { return options.value(name); }
};

struct ParsedArguments {
    Invocation invocation;
    QString error;  // one line; empty when the command line is sound
};

// The arguments after the program name. Options take "--name value" or "--name=value"; a value
// may begin with "-" (a negative number) but not with "--". --help wins over any other mistake.
ParsedArguments parseArguments(const QStringList& arguments);

}  // namespace qlx::cli
