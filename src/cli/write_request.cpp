// Checks the options of write and puts the requested values into the edited values.
#include "write_request.h"

#include "board_limits.h"
#include "editing_rules.h"
#include "field_validation.h"
#include "sensor_ranges.h"
#include "type_names.h"
#include "value_codecs.h"

namespace qlx::cli {

namespace {

// Turns the options of a command line into edited values in two passes. checkWriteArguments works
// from the invocation alone: it resolves type names and the error signal, keeps the other options
// as typed text and collects a problem for each refused one. applyToEditedValues then has that
// text validated against the shared device state, where the range limits follow the input type, so
// the type must go in before the range. Both passes gather their problems in a list instead of
// stopping at the first.
std::optional<QString> optionText(const Invocation& invocation, const char* name) {
    const QString key = QString::fromLatin1(name);
    return invocation.has(key) ? std::optional<QString>(invocation.value(key)) : std::nullopt;
}

// A text the field's input mask would not keep whole: a character it drops, or too many.
QString maskProblem(const char* option, const QString& text, const InputMask& mask,
                    const QString& allowed) {
    if (mask.admits(text)) {
        return {};
    }
    // The texts go into a single arg call, which fills all markers at once, so a "%3" typed by the
    // user stays as it is.
    return QStringLiteral("--%1 \"%2\": no máximo %3 caracteres entre %4")
        .arg(QString::fromLatin1(option), text, QString::number(mask.places()), allowed);
}

// Reports only the first fault, length before characters. An empty name has neither, so it passes
// and can be used to clear the name.
QString nameProblem(const QString& name) {
    // size() counts UTF-16 units: 25 pass, 26 are refused, and a character outside the basic plane
    // counts as two.
    if (name.size() > kFriendlyNameLength) {
        return QStringLiteral("--name \"%1\": no máximo %2 caracteres (tem %3)")
            .arg(name, QString::number(kFriendlyNameLength), QString::number(name.size()));
    }
    for (const QChar character : name) {
        if (!friendlyNameCharacterAccepted(character)) {
            return QStringLiteral(
                       "--name \"%1\": o caractere \"%2\" não é aceito (somente Latin-1 "
                       "imprimível, sem \"(\" nem \")\")")
                .arg(name, QString(character));
        }
    }
    return {};
}

// Case and surrounding spaces do not matter: " MAX " gives index 1. "min" gives index 0, so
// callers must test whether the optional holds a value, not the value itself.
std::optional<integer> errorSignalNamed(const QString& text) {
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("min")) {
        return static_cast<integer>(ListaIndicesDeSinalDeErro::erroComoFaixaMinima);
    }
    if (word == QLatin1String("max")) {
        return static_cast<integer>(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima);
    }
    return std::nullopt;
}

// The number a real field's text stands for, "," read as the decimal point.
std::optional<double> typedNumber(QString text) {
    // The text is a by-value copy, so the caller's stays as typed for the messages. Every comma is
    // replaced: "1,5" is parsed as "1.5", and "1,000" as "1.000", not as a thousand.
    return parsePlainDecimal(text.replace(QLatin1Char(','), QLatin1Char('.')));
}

QString limit(integer value) { return shortestRealText(static_cast<double>(value)); }

// Reads the edited input type, not the board's, so after a type change the message names the
// sensor just requested.
QString sensorLimits() {
    const DeviceState& s = deviceState();
    return QStringLiteral("%1 a %2 %3 para %4")
        .arg(limit(s.faixaMinimaPossivel), limit(s.faixaMaximaPossivel),
             sensorInfo(s.tipoDeEntradaEditado).unit, shownInputType(s.tipoDeEntradaEditado));
}

// Why the page refuses this range bound, with the limits it is held to.
QString rangeProblem(const char* option, const QString& text) {
    const DeviceState& s = deviceState();
    const QString head = QStringLiteral("--%1 %2: ").arg(QString::fromLatin1(option), text);
    const std::optional<double> number = typedNumber(text);
    if (!number) {
        return head + QStringLiteral("não é um número");
    }
    if (*number < static_cast<double>(s.faixaMinimaPossivel) ||
        *number > static_cast<double>(s.faixaMaximaPossivel)) {
        return head + QStringLiteral("fora da faixa permitida de ") + sensorLimits();
    }
    // Reached by elimination: the text is a number and lies within the limits, both ends included,
    // so the message blames the order of the two bounds.
    return head + QStringLiteral("a faixa mínima deve ficar abaixo da faixa máxima");
}

// The page checks each bound against the other's last valid value, so a user moving both bounds
// types them in whichever order works; so does this.
QStringList applyRange(const std::optional<QString>& minText,
                       const std::optional<QString>& maxText) {
    // Leaves before the validity flags are touched, so a request without a range does not reset
    // them.
    if (!minText && !maxText) {
        return {};
    }
    DeviceState& s = deviceState();
    // Taken after applyToEditedValues has changed the input type, so both attempts start from the
    // range as that change left it.
    const double minBefore = s.faixaMinimaEditada;
    const double maxBefore = s.faixaMaximaEditada;
    // Each attempt first restores values and flags; otherwise a bound accepted in the first order
    // would influence the second.
    const auto typeInOrder = [&](bool minimumFirst) {
        s.faixaMinimaEditada = minBefore;
        s.faixaMaximaEditada = maxBefore;
        s.faixaMinimaValida = true;
        s.faixaMaximaValida = true;
        // Runs twice, as true, false or as false, true. A bound that was not given is skipped,
        // keeping its earlier value and a true flag.
        for (const bool minimum : {minimumFirst, !minimumFirst}) {
            if (minimum && minText) {
                s.faixaMinimaValida = validateFloat(*minText, TextFieldOptions::minRng);
            }
            if (!minimum && maxText) {
                s.faixaMaximaValida = validateFloat(*maxText, TextFieldOptions::maxRng);
            }
        }
        return s.faixaMinimaValida && s.faixaMaximaValida;
    };
    // With an edited range of 0 to 100 and a request for 200 to 300, minimum first fails because
    // 200 is not below 100. Maximum first takes 300 over 0, then 200 under 300. When the first
    // order succeeds the second does not run, and its values stay in the state.
    if (typeInOrder(true) || typeInOrder(false)) {
        return {};
    }
    // Report against the limits as the first order leaves them.
    typeInOrder(true);
    QStringList problems;
    // A flag can be false only if its text was given, since a skipped bound keeps the true set at
    // the start; the dereference relies on that.
    if (!s.faixaMinimaValida) {
        problems.append(rangeProblem("min", *minText));
    }
    if (!s.faixaMaximaValida) {
        problems.append(rangeProblem("max", *maxText));
    }
    return problems;
}

}  // namespace

// Look at problems before using the request: an unknown type leaves its optional empty, which
// applyToEditedValues would take as an option not given.
CheckedRequest checkWriteArguments(const Invocation& invocation) {
    CheckedRequest checked;
    WriteRequest& request = checked.request;
    QStringList& problems = checked.problems;

    if (const auto text = optionText(invocation, "input")) {
        request.input = findInputType(*text);
        if (!request.input) {
            problems.append(inputTypeProblem(*text));
        }
    }
    if (const auto text = optionText(invocation, "output")) {
        request.output = findOutputType(*text);
        if (!request.output) {
            problems.append(
                QStringLiteral("tipo de saída desconhecido \"%1\"; tipos de saída válidos: %2")
                    .arg(*text, validOutputTypes()));
        }
    }
    if (const auto text = optionText(invocation, "error")) {
        request.errorSignal = errorSignalNamed(*text);
        if (!request.errorSignal) {
            problems.append(
                QStringLiteral("--error \"%1\": use min ou max (a extremidade da faixa para onde a "
                               "saída vai em caso de erro no sensor)")
                    .arg(*text));
        }
    }

    const QString realCharacters = QStringLiteral("dígitos, \".\", \",\", \"+\" e \"-\"");
    request.offset = optionText(invocation, "offset");
    request.rangeMinimum = optionText(invocation, "min");
    request.rangeMaximum = optionText(invocation, "max");
    request.samplingTime = optionText(invocation, "rate");
    request.name = optionText(invocation, "name");
    // An option that is absent or accepted yields an empty string, which the loop below drops. The
    // order here is the order in which the user sees the messages.
    const QString maskProblems[] = {
        request.offset
            ? maskProblem("offset", *request.offset, maskFormatterOFFSET(), realCharacters)
            : QString(),
        request.rangeMinimum
            ? maskProblem("min", *request.rangeMinimum, maskFormatterFMIN(), realCharacters)
            : QString(),
        request.rangeMaximum
            ? maskProblem("max", *request.rangeMaximum, maskFormatterFMAX(), realCharacters)
            : QString(),
        request.samplingTime ? maskProblem("rate", *request.samplingTime, maskFormatterTXATT(),
                                           QStringLiteral("somente dígitos"))
                             : QString(),
        request.name ? nameProblem(*request.name) : QString(),
    };
    for (const QString& problem : maskProblems) {
        if (!problem.isEmpty()) {
            problems.append(problem);
        }
    }

    request.dryRun = invocation.has(QStringLiteral("dry-run"));
    // Tests presence, not value, so input index 0 or an empty name counts. Earlier problems count
    // too, so a lone misspelled type is not also reported as nothing to write; --dry-run by itself
    // does not count.
    const bool anyField = request.input || request.output || request.errorSignal ||
                          request.offset || request.rangeMinimum || request.rangeMaximum ||
                          request.name || request.samplingTime || !problems.isEmpty();
    if (!anyField) {
        problems.append(
            QStringLiteral("nada a gravar: dê pelo menos uma das opções --input, --output, "
                           "--offset, --min, --max, --error, --name, --rate"));
    }
    return checked;
}

// A refused value does not stop the others from being applied, so the edited values may be partly
// changed when problems come back.
QStringList applyToEditedValues(const WriteRequest& request) {
    DeviceState& s = deviceState();
    QStringList problems;
    if (request.input) {
        state::changeEditedInputType(*request.input);
    }
    if (request.output) {
        s.tipoDeSaidaEditado = *request.output;
    }
    if (request.errorSignal) {
        s.sinalDeErroEditado = *request.errorSignal;
    }
    if (request.offset) {
        s.offsetValido = validateFloat(*request.offset, TextFieldOptions::offset);
        if (!s.offsetValido) {
            // Parses the text again only to choose the wording: 1500 is a number, so it is
            // reported as outside -1000.0 to 1000.0.
            problems.append(
                QStringLiteral("--offset %1: %2")
                    .arg(*request.offset, typedNumber(*request.offset)
                                              ? QStringLiteral("fora de %1 a %2")
                                                    .arg(QString::number(kLowestOffset, 'f', 1),
                                                         QString::number(kHighestOffset, 'f', 1))
                                              : QStringLiteral("não é um número")));
        }
    }
    // Appends the items of the returned list: none, one or two, at most one for each bound.
    problems.append(applyRange(request.rangeMinimum, request.rangeMaximum));
    if (request.name) {
        // No check happens here; length and characters were judged by nameProblem in the first
        // pass.
        s.nomeAmigavelEditado = *request.name;
    }
    if (request.samplingTime) {
        s.tempoDeAmostragemValido = validateNatural(*request.samplingTime);
        if (!s.tempoDeAmostragemValido) {
            // One message covers every refusal, stating the limits of 1 to 60 seconds.
            problems.append(QStringLiteral("--rate %1: a taxa de atualização é de %2 a %3 segundos")
                                .arg(*request.samplingTime, QString::number(kLowestSamplingTime),
                                     QString::number(kHighestSamplingTime)));
        }
    }
    return problems;
}

}  // namespace qlx::cli
