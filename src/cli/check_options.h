// Declares the options of the check command as a plan, a reference and how the values are applied.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "arguments.h"
#include "measurement_check.h"

namespace qlx::cli {

// The check as the command line asks for it.
struct CheckOptions {
    CheckPlan plan;
    ReferenceInstrument reference;
    CheckStage stage = CheckStage::asFound;  // --as-left: a check after a repair, no as found
    bool correct = false;                    // --correct: the offset correction without asking
    bool json = false;
    QString certificate;   // --certificate: the PDF's path
    QString applyCommand;  // --apply-command: run before each point
    QString appliedFrom;   // --applied-from: a file, or "-" for standard input
    [[nodiscard]] bool interactive() const {
        return applyCommand.isEmpty() && appliedFrom.isEmpty();
    }
};

struct CheckedCheckOptions {
    CheckOptions options;
    QStringList problems;  // one line each; empty when the check may start
};

// The options that need no board, with `today` for the reference's due date: an expired
// reference is refused unless --reference-expired-ok says it is used knowingly.
CheckedCheckOptions checkOptionsOf(const Invocation& invocation, const QDate& today);

// A value as --apply-command and the prompts give it: the shortest decimal, "." before the
// decimals ("25", "0.5", "-12.25").
QString appliedValueText(double value);

// A measured value as the check's lines show it: at most three decimals, the zeros after the
// last significant one left out ("50.8", "0.125", "-0.2").
QString shownCheckNumber(double value);

// A value typed or read from --applied-from: "," or "." before the decimals; nullopt for any
// other text.
std::optional<double> appliedValueOf(const QString& text);

// --apply-command's arguments for one point: the template split as a shell would split words
// (quotes kept together) before {valor} and {unidade} are put in, so a value never becomes a
// word, an option or a command of its own. The program is the first; empty when the template
// has no word.
QStringList applyCommandArguments(const QString& commandTemplate, double value,
                                  const QString& unit);

}  // namespace qlx::cli
