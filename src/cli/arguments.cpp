// Parses and checks the command-line arguments of qlx4200-cli.
#include "arguments.h"

#include <QDate>
#include <QRegularExpression>
#include <optional>

#include "history_location.h"

namespace qlx::cli {

namespace {

// Turns the words of a command line into an Invocation and at most one error text.
// parseArguments() goes through them from left to right: general switches may stand anywhere, the
// first bare word names the command, and each further option is looked up in that command's table,
// so it has to come after the command. The scan goes on after an error but keeps only the first.
// The rules between options, in wholeLineError(), are checked once each word has been accepted by
// itself.
struct CommandOption {
    const char* name;
    bool takesValue;
};

// Options of every command; --port and --all choose the boards.
const QList<CommandOption>& optionsOf(Command command) {
    // The tables are static because callers get a reference to them. Names stand without their
    // "--", and the flag decides whether the parser takes a value for the option.
    static const QList<CommandOption> list{{"json", false}};
    static const QList<CommandOption> read{{"port", true}, {"all", false}, {"json", false}};
    static const QList<CommandOption> write{
        {"port", true},       {"all", false},    {"input", true},      {"output", true},
        {"offset", true},     {"min", true},     {"max", true},        {"error", true},
        {"name", true},       {"rate", true},    {"dry-run", false},   {"profile", true},
        {"with-name", false}, {"history", true}, {"report-dir", true}, {"operator", true},
        {"work-order", true}, {"reason", true}};
    static const QList<CommandOption> watch{{"port", true}, {"count", true}, {"csv", true}};
    // Empty on purpose of the lookup: after wait, only the general switches such as --timeout are
    // accepted.
    static const QList<CommandOption> wait;
    // The same name may differ between commands: --csv is a switch here but takes a value under
    // watch.
    static const QList<CommandOption> history{
        {"serial", true},  {"since", true},       {"json", false},    {"csv", false},
        {"checks", false}, {"history", true},     {"summary", false}, {"work-order", true},
        {"verify", false}, {"from-server", false}};
    static const QList<CommandOption> report{{"pdf", true},      {"port", true},
                                             {"serial", true},   {"history", true},
                                             {"operator", true}, {"work-order", true}};
    static const QList<CommandOption> check{{"port", true},
                                            {"points", true},
                                            {"tolerance", true},
                                            {"samples", true},
                                            {"stability-limit", true},
                                            {"reference", true},
                                            {"reference-id", true},
                                            {"reference-due", true},
                                            {"reference-uncertainty", true},
                                            {"reference-expired-ok", false},
                                            {"as-left", false},
                                            {"correct", false},
                                            {"json", false},
                                            {"certificate", true},
                                            {"apply-command", true},
                                            {"applied-from", true},
                                            {"history", true},
                                            {"operator", true},
                                            {"work-order", true}};
    static const QList<CommandOption> none;
    switch (command) {
        case Command::list:
            return list;
        case Command::read:
            return read;
        case Command::write:
            return write;
        case Command::watch:
            return watch;
        case Command::wait:
            return wait;
        case Command::history:
            return history;
        case Command::report:
            return report;
        case Command::check:
            return check;
        // Without a command the table is empty, so an option placed before the command is reported
        // as unknown.
        case Command::none:
            break;
    }
    return none;
}

// The words come from commandName(), so each is spelled in one place, and case counts. A new
// command has to be added to this list as well, or its word stays unknown.
std::optional<Command> commandNamed(const QString& word) {
    for (const Command command :
         {Command::list, Command::read, Command::write, Command::watch, Command::wait,
          Command::history, Command::report, Command::check}) {
        if (word == commandName(command)) {
            return command;
        }
    }
    return std::nullopt;
}

// Only the full name matches, case included: "out" does not find "output".
std::optional<CommandOption> optionOf(Command command, const QString& name) {
    for (const CommandOption& option : optionsOf(command)) {
        if (name == QLatin1String(option.name)) {
            return option;
        }
    }
    return std::nullopt;
}

// Seconds for --timeout: a number above 0, "." or "," before the decimals.
std::optional<double> timeoutSecondsOf(const QString& text) {
    bool ok = false;
    // "2,5" is read as 2.5, while "1,000.5" turns into "1.000.5" and is refused.
    const double seconds = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // `!(seconds > 0)` also refuses "nan", which a test for `seconds <= 0` would let through; the
    // upper bound refuses "inf".
    if (!ok || !(seconds > 0) || seconds > 1e9) {
        return std::nullopt;
    }
    return seconds;
}

// toLongLong() refuses "2.5" and numbers beyond 64 bits, the comparison refuses "0" and "-3", and
// the last test refuses "+5", which toLongLong() would read as 5.
bool isPositiveCount(const QString& text) {
    bool ok = false;
    const qlonglong count = text.toLongLong(&ok);
    return ok && count >= 1 && !text.startsWith(QLatin1Char('+'));
}

// A day as AAAA-MM-DD, four digits of year, that the calendar has. QDate alone also reads a
// negative year ("-2026-01-01"), a day before any write.
bool isDayText(const QString& text) {
    static const QRegularExpression dayForm(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}")));
    // The pattern checks the form and QDate the calendar: "2026-2-3" fails the first, "2026-02-30"
    // the second.
    return dayForm.match(text).hasMatch() &&
           QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// Checks that need the whole line: exclusive options and the count's form.
QString wholeLineError(const Invocation& invocation) {
    // The first rule that is broken gives the message, so the order below decides which of several
    // mistakes the user reads about. An empty result means that no rule is broken.
    if (invocation.command == Command::none) {
        return QStringLiteral(
            "nenhum comando dado; os comandos são list, read, write, watch, wait, history, "
            "report e check");
    }
    // Concerns read and write, the two commands whose tables hold both names.
    if (invocation.has(QStringLiteral("port")) && invocation.has(QStringLiteral("all"))) {
        return QStringLiteral("--port e --all não podem ser usados juntos");
    }
    if (invocation.command == Command::report && invocation.has(QStringLiteral("port")) &&
        invocation.has(QStringLiteral("serial"))) {
        return QStringLiteral("--port e --serial não podem ser usados juntos");
    }
    // Only history knows both names.
    if (invocation.has(QStringLiteral("json")) && invocation.has(QStringLiteral("csv"))) {
        return QStringLiteral("--json e --csv não podem ser usados juntos");
    }
    if (invocation.has(QStringLiteral("since")) &&
        !isDayText(invocation.value(QStringLiteral("since")))) {
        return QStringLiteral("--since precisa de uma data no formato AAAA-MM-DD, não \"%1\"")
            .arg(invocation.value(QStringLiteral("since")));
    }
    if (invocation.command == Command::history && invocation.has(QStringLiteral("summary")) &&
        invocation.has(QStringLiteral("checks"))) {
        return QStringLiteral("--summary e --checks não podem ser usados juntos");
    }
    if (invocation.command == Command::history && invocation.has(QStringLiteral("from-server")) &&
        !invocation.has(QStringLiteral("summary"))) {
        return QStringLiteral("--from-server só vale com --summary");
    }
    // The command is tested here because write, report and check also take --work-order but have
    // no --summary to go with it.
    if (invocation.command == Command::history && invocation.has(QStringLiteral("work-order")) &&
        !invocation.has(QStringLiteral("summary"))) {
        return QStringLiteral("--work-order só vale com --summary");
    }
    if (invocation.command == Command::report && !invocation.has(QStringLiteral("pdf"))) {
        return QStringLiteral("report precisa de --pdf ARQUIVO");
    }
    if (invocation.has(QStringLiteral("with-name")) && !invocation.has(QStringLiteral("profile"))) {
        return QStringLiteral("--with-name só vale com --profile");
    }
    // The message names the first clash in the order of the list: --profile with --max and --min
    // complains about --min. Options outside the list, such as --operator, --reason and --dry-run,
    // may go with a profile.
    if (invocation.has(QStringLiteral("profile"))) {
        for (const char* field :
             {"input", "output", "offset", "min", "max", "error", "name", "rate"}) {
            if (invocation.has(QString::fromLatin1(field))) {
                return QStringLiteral(
                           "--profile e --%1 não podem ser usados juntos; edite o "
                           "perfil")
                    .arg(QString::fromLatin1(field));
            }
        }
    }
    // A server the command line names but that cannot be reached by that address is a mistake
    // in the line, refused before any board is asked; an empty value leaves the next source.
    if (const QString url = invocation.value(QStringLiteral("history")); !url.trimmed().isEmpty()) {
        if (QString problem = history::parseServerUrl(url).problem; !problem.isEmpty()) {
            return problem;
        }
    }
    if (invocation.has(QStringLiteral("count")) &&
        !isPositiveCount(invocation.value(QStringLiteral("count")))) {
        return QStringLiteral(
                   "--count precisa de um número inteiro de amostras a partir de 1, não \"%1\"")
            .arg(invocation.value(QStringLiteral("count")));
    }
    return {};
}

}  // namespace

// commandNamed() compares against these words, so changing one changes what the command line
// accepts, not only the messages. Command::none gives an empty text.
QString commandName(Command command) {
    switch (command) {
        case Command::list:
            return QStringLiteral("list");
        case Command::read:
            return QStringLiteral("read");
        case Command::write:
            return QStringLiteral("write");
        case Command::watch:
            return QStringLiteral("watch");
        case Command::wait:
            return QStringLiteral("wait");
        case Command::history:
            return QStringLiteral("history");
        case Command::report:
            return QStringLiteral("report");
        case Command::check:
            return QStringLiteral("check");
        case Command::none:
            break;
    }
    return {};
}

// `arguments` must not include the program's name, since the first bare word is taken for the
// command. `error` is empty on success; otherwise the invocation still holds whatever could be
// read.
ParsedArguments parseArguments(const QStringList& arguments) {
    ParsedArguments parsed;
    Invocation& invocation = parsed.invocation;
    QString firstError;
    // Later errors often follow from the first: in "foo --json" the unknown command also makes
    // --json unknown, and only "foo" is reported.
    const auto fail = [&firstError](const QString& message) {
        if (firstError.isEmpty()) {
            firstError = message;
        }
    };

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // A word already taken as an option's value never gets here: "write --name -h" sets the
        // name to "-h" and asks for no help.
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            invocation.help = true;
            continue;
        }
        if (argument == QLatin1String("--version")) {
            invocation.version = true;
            continue;
        }
        if (argument == QLatin1String("--sim")) {
            invocation.sim = true;
            continue;
        }
        // --quiet is the default now; still accepted so that older scripts keep working.
        if (argument == QLatin1String("--quiet") || argument == QLatin1String("-q")) {
            continue;
        }
        if (argument == QLatin1String("--verbose")) {
            invocation.verbose = true;
            continue;
        }
        // Asking for the exact word or the "=" keeps a longer name such as "--timeouts" out, which
        // ends as an unknown option below.
        if (argument == QLatin1String("--timeout") ||
            argument.startsWith(QLatin1String("--timeout="))) {
            QString value;
            // "--timeout" has 9 characters, so a longer word has its "=" at index 9 and its value
            // from index 10: "--timeout=5" gives "5". An empty value after the "=" is refused as a
            // number further down.
            if (argument.size() > 9) {
                value = argument.mid(10);
            } else if (i + 1 < arguments.size() &&
                       !arguments.at(i + 1).startsWith(QLatin1String("--"))) {
                // Moving `i` on keeps the value from being read again as a command or a stray
                // word.
                value = arguments.at(++i);
            } else {
                fail(QStringLiteral("--timeout precisa de um valor"));
                continue;
            }
            // Tested after the value was taken, so the second value is not mistaken for a bare
            // word. The first timeout stays in place.
            if (invocation.timeoutSeconds) {
                fail(QStringLiteral("--timeout dada duas vezes"));
            } else if (const std::optional<double> seconds = timeoutSecondsOf(value)) {
                invocation.timeoutSeconds = seconds;
            } else {
                fail(QStringLiteral("--timeout precisa de um número de segundos acima de 0, não "
                                    "\"%1\"")
                         .arg(value));
            }
            continue;
        }
        // A word with a single dash counts as a bare word too: "-x" is an unknown command, or an
        // unexpected argument once there is a command.
        if (!argument.startsWith(QLatin1String("--"))) {
            if (invocation.command == Command::none) {
                const std::optional<Command> command = commandNamed(argument);
                if (command) {
                    invocation.command = *command;
                } else {
                    fail(QStringLiteral("comando desconhecido \"%1\"; os comandos são list, read, "
                                        "write, watch, wait, history, report e check")
                             .arg(argument));
                }
            } else {
                fail(QStringLiteral("argumento inesperado \"%1\"").arg(argument));
            }
            continue;
        }

        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        // In "--port=COM3" the "=" is at index 6, so 4 characters from index 2 give "port".
        // Without "=", the length -1 takes the rest of the word.
        const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
        const std::optional<CommandOption> option = optionOf(invocation.command, name);
        if (!option) {
            fail(invocation.command == Command::none
                     ? QStringLiteral("opção desconhecida --%1 (as opções vêm depois do comando)")
                           .arg(name)
                     : QStringLiteral("opção desconhecida --%1 para %2")
                           .arg(name, commandName(invocation.command)));
            continue;
        }
        // The repeated option's value is not skipped here: in "--port A --port B" the "B" becomes
        // an unexpected argument, but the message about the repetition came first and is the one
        // kept.
        if (invocation.options.contains(name)) {
            fail(QStringLiteral("--%1 dada duas vezes").arg(name));
            continue;
        }
        if (!option->takesValue) {
            if (equals >= 0) {
                fail(QStringLiteral("--%1 não aceita valor").arg(name));
                continue;
            }
            // A switch is stored with an empty value; that its name is present is what tells it
            // was given.
            invocation.options.insert(name, QString());
            continue;
        }
        if (equals >= 0) {
            // Only the first "=" divides: "--name=a=b" gives "a=b", and "--name=" an empty value.
            // This form is also the way to give a value that starts with "--".
            invocation.options.insert(name, argument.mid(equals + 1));
            continue;
        }
        // A following "--" word means the value was forgotten: "--port --json" complains about
        // --port instead of taking "--json" as the port. A single dash passes, so "--min -10"
        // works.
        if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QLatin1String("--"))) {
            fail(QStringLiteral("--%1 precisa de um valor").arg(name));
            continue;
        }
        invocation.options.insert(name, arguments.at(++i));
    }

    // Help and version win over any mistake in the line: "foo --help" returns no error.
    if (!invocation.help && !invocation.version) {
        // The rules between options are asked only when each word was understood, since a word
        // left out could make them report something that is not the real mistake.
        parsed.error = firstError.isEmpty() ? wholeLineError(invocation) : firstError;
    }
    return parsed;
}

}  // namespace qlx::cli
