// Reads the check command's options into a plan and a reference.
#include "check_options.h"

#include <QProcess>
#include <QRegularExpression>
#include <cmath>

namespace qlx::cli {

namespace {

// Turns the check's option texts into a typed plan and reference, and converts applied values to
// and from text. checkOptionsOf goes on past a bad option and gathers a message for each, so its
// options are fit for use only when the problem list is empty. Points, tolerances and applied
// values share one number form: an optional sign, digits and a decimal point, so ".5" and "5."
// pass while "1e3" does not. The apply command is split by the same function that later fills in
// its words.
std::optional<double> numberOf(const QString& text) {
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)")));
    const QString trimmed = text.trimmed();
    if (!form.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    return trimmed.toDouble();
}

// "0,25,50,75,100%" in % of the range, or "0,250,500" in the indication's unit.
bool readPoints(const QString& text, CheckPlan& plan) {
    QString list = text.trimmed();
    plan.pointUnit = PointUnit::indication;
    // One closing "%" covers the whole list: "0,50,100%" gives 0, 50 and 100 in percent. In
    // "0%,50%" only the last sign is removed, and the item "0%" is then refused.
    if (list.endsWith(QLatin1Char('%'))) {
        plan.pointUnit = PointUnit::percentOfRange;
        list.chop(1);
    }
    plan.points.clear();
    for (const QString& item : list.split(QLatin1Char(','))) {
        const std::optional<double> value = numberOf(item);
        // An empty item is no number, so "0,,100" and a trailing comma are refused. Points already
        // read stay in the plan; the caller's problem message marks it as unusable.
        if (!value) {
            return false;
        }
        plan.points.append(*value);
    }
    return true;
}

// "0.5" (±, the indication's unit), "0.25%" (± % of span) or "-0.2,+0.5" (below and above).
bool readTolerance(const QString& text, Tolerance& tolerance) {
    QString value = text.trimmed();
    tolerance.unit = ToleranceUnit::indication;
    if (value.endsWith(QLatin1Char('%'))) {
        tolerance.unit = ToleranceUnit::percentOfSpan;
        value.chop(1);
    }
    const QStringList sides = value.split(QLatin1Char(','));
    if (sides.size() == 1) {
        const std::optional<double> both = numberOf(sides.first());
        // A single value is a width for both sides and takes no minus: "0.5" and "+0.5" give 0.5
        // each way, "-0.5" is refused.
        if (!both || sides.first().trimmed().startsWith(QLatin1Char('-'))) {
            return false;
        }
        tolerance.minus = tolerance.plus = *both;
        return true;
    }
    // The signs show which side is which, so "0.2,0.5" and "+0.5,-0.2" are refused rather than
    // reordered.
    if (sides.size() != 2 || !sides.at(0).trimmed().startsWith(QLatin1Char('-')) ||
        sides.at(1).trimmed().startsWith(QLatin1Char('-'))) {
        return false;
    }
    const std::optional<double> below = numberOf(sides.at(0));
    const std::optional<double> above = numberOf(sides.at(1));
    if (!below || !above) {
        return false;
    }
    // Both sides are stored as distances: "-0.2,+0.5" gives minus 0.2 and plus 0.5.
    tolerance.minus = -*below;
    tolerance.plus = *above;
    return true;
}

// At most six digits keeps toInt within range, so only the lower bound needs a test: "007" gives
// 7, while "0", "+5" and "1000000" give nothing.
std::optional<int> countOf(const QString& text) {
    static const QRegularExpression digits(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,6}")));
    if (!digits.match(text).hasMatch() || text.toInt() < 1) {
        return std::nullopt;
    }
    return text.toInt();
}

}  // namespace

CheckedCheckOptions checkOptionsOf(const Invocation& invocation, const QDate& today) {
    CheckedCheckOptions checked;
    CheckOptions& options = checked.options;
    const auto has = [&](const char* name) { return invocation.has(QString::fromLatin1(name)); };
    const auto value = [&](const char* name) {
        return invocation.value(QString::fromLatin1(name));
    };
    if (has("points") && !readPoints(value("points"), options.plan)) {
        checked.problems.append(
            QStringLiteral("--points precisa de números separados por vírgula, em % da faixa "
                           "(0,25,50,75,100%) ou na unidade da indicação (0,250,500), não \"%1\"")
                .arg(value("points")));
    }
    if (has("tolerance") && !readTolerance(value("tolerance"), options.plan.tolerance)) {
        checked.problems.append(
            QStringLiteral("--tolerance precisa de ± na unidade (0.5), ± em % da faixa (0.25%) ou "
                           "dos dois lados (-0.2,+0.5), não \"%1\"")
                .arg(value("tolerance")));
    }
    if (has("samples")) {
        if (const std::optional<int> samples = countOf(value("samples"))) {
            options.plan.samplesPerPoint = *samples;
        } else {
            checked.problems.append(
                QStringLiteral("--samples precisa de um número inteiro de amostras a partir de 1, "
                               "não \"%1\"")
                    .arg(value("samples")));
        }
    }
    if (has("stability-limit")) {
        if (const std::optional<int> seconds = countOf(value("stability-limit"))) {
            options.plan.stabilityLimitSeconds = *seconds;
        } else {
            checked.problems.append(
                QStringLiteral("--stability-limit precisa de um número inteiro de segundos a "
                               "partir de 1, não \"%1\"")
                    .arg(value("stability-limit")));
        }
    }
    // These three are free text and raise no problem; an option left out gives an empty string.
    options.reference.description = value("reference");
    options.reference.identifier = value("reference-id");
    options.reference.uncertainty = value("reference-uncertainty");
    if (has("reference-due")) {
        const QDate due = QDate::fromString(value("reference-due"), QStringLiteral("yyyy-MM-dd"));
        static const QRegularExpression dayForm(
            QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}")));
        // Both tests are needed: the pattern fixes the digit widths, and isValid rejects days that
        // do not exist, such as "2025-02-30".
        if (!dayForm.match(value("reference-due")).hasMatch() || !due.isValid()) {
            checked.problems.append(
                QStringLiteral("--reference-due precisa de uma data no formato AAAA-MM-DD, não "
                               "\"%1\"")
                    .arg(value("reference-due")));
        } else {
            options.reference.calibrationDue = due;
        }
    }
    // Must follow the reading of the due date, which it compares with `today`. The override is
    // recorded only when the reference has expired, so giving the flag with a current reference
    // does not mark it as used expired.
    if (referenceExpired(options.reference, today)) {
        if (has("reference-expired-ok")) {
            options.reference.usedExpired = true;
        } else {
            checked.problems.append(
                QStringLiteral("a calibração da referência venceu em %1; nada foi medido (use "
                               "--reference-expired-ok para usá-la assim mesmo, e o certificado "
                               "dirá que estava vencida)")
                    .arg(options.reference.calibrationDue->toString(QStringLiteral("yyyy-MM-dd"))));
        }
    }
    options.stage = has("as-left") ? CheckStage::asLeft : CheckStage::asFound;
    options.correct = has("correct");
    options.json = has("json");
    options.certificate = value("certificate");
    options.applyCommand = value("apply-command");
    options.appliedFrom = value("applied-from");
    // A trial split in which the value and unit do not matter, only whether a word comes out; a
    // text of blanks gives none.
    if (has("apply-command") && applyCommandArguments(options.applyCommand, 0.0, {}).isEmpty()) {
        checked.problems.append(QStringLiteral("--apply-command precisa de um comando"));
    }
    if (has("applied-from") && options.appliedFrom.isEmpty()) {
        checked.problems.append(QStringLiteral("--applied-from precisa de um arquivo ou de -"));
    }
    return checked;
}

// Twelve significant digits hide binary rounding, so 0.1 + 0.2 becomes "0.3". The 'g' format drops
// trailing zeros and changes to an exponent for very small or large values, as in "1e-05".
QString appliedValueText(double value) {
    if (value == 0.0) {
        return QStringLiteral("0");  // never "-0"
    }
    return QString::number(value, 'g', 12);
}

// Rounds to three decimals and strips what adds nothing: 2.5 goes from "2.500" to "2.5", and 100
// from "100.000" through "100." to "100". The decimal point stops the loop, which keeps the zeros
// of the whole part.
QString shownCheckNumber(double value) {
    QString text = QString::number(std::round(value * 1000.0) / 1000.0, 'f', 3);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    // A small negative value such as -0.0004 rounds to minus zero, so a sign left over is dropped
    // here.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Accepts a decimal comma, so "12,5" is 12.5. There is no thousands separator: "1.234,5" becomes
// "1.234.5" and is refused.
std::optional<double> appliedValueOf(const QString& text) {
    return numberOf(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
}

// The template is split before it is filled, so a value or unit that contains a space stays inside
// its own argument and cannot add words to the command.
QStringList applyCommandArguments(const QString& commandTemplate, double value,
                                  const QString& unit) {
    QStringList arguments = QProcess::splitCommand(commandTemplate);
    const QString valueText = appliedValueText(value);
    for (QString& argument : arguments) {
        // One pass over the word, so a unit that held "{valor}" would stay as it is.
        QString filled;
        // The header has no increment because each branch moves `i` past what it consumed.
        for (qsizetype i = 0; i < argument.size();) {
            if (argument.mid(i).startsWith(QLatin1String("{valor}"))) {
                filled += valueText;
                // The step is the length of "{valor}", and the 9 below that of "{unidade}"; a
                // renamed marker needs its step changed too.
                i += 7;
            } else if (argument.mid(i).startsWith(QLatin1String("{unidade}"))) {
                filled += unit;
                i += 9;
            } else {
                // Other text in braces is copied unchanged, one character at a time.
                filled += argument.at(i);
                ++i;
            }
        }
        argument = filled;
    }
    return arguments;
}

}  // namespace qlx::cli
