// Field checks, from random typed text on a configuration page set up as a read leaves it:
// - the input masks keep the first characters their filter lets through, and no others;
// - a refused text changes no edited value; an accepted one stores the number typed;
// - a value the field check accepts always passes the plausibility check once the board has
//   taken it (single precision) and a configuration read has decoded it again;
// - the change tracking answers "nothing to send" exactly when nothing valid differs.
// Under a page state that no read could leave, only the first two are checked.
#include <fuzzer/FuzzedDataProvider.h>

#include <QHash>
#include <QPair>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "board_limits.h"
#include "field_validation.h"
#include "fuzz_support.h"
#include "global_variables.h"
#include "sensor_ranges.h"
#include "value_codecs.h"

namespace {

using qlx::deviceState;
using qlx::integer;
using qlx::TextFieldOptions;

QString describe(const QString& text) {
    return QStringLiteral("text '") + text + QStringLiteral("'");
}

// Reals somewhat beyond every sensor's limits.
double someReal(FuzzedDataProvider& input) {
    return qlx::fuzz::someReal(input, -2000, 130000, 200000);
}

// A board configuration that a read accepted, copied into the edited values, with the page's
// limits those of the board's sensor.
void configuredPage(FuzzedDataProvider& input) {
    auto& s = deviceState();
    s.tipoDeEntradaPLACA = input.ConsumeIntegralInRange<integer>(0, 18);
    s.tipoDeSaidaPLACA = input.ConsumeIntegralInRange<integer>(0, 7);
    s.sinalDeErroPLACA = input.ConsumeIntegralInRange<integer>(0, 1);
    s.tempoDeAmostragemPLACA =
        input.ConsumeIntegralInRange<integer>(qlx::kLowestSamplingTime, qlx::kHighestSamplingTime);
    const qlx::SensorInfo sensor = qlx::sensorInfo(s.tipoDeEntradaPLACA);
    const auto inLimits = [&] {
        return static_cast<double>(
                   input.ConsumeIntegralInRange<integer>(sensor.lowest * 10, sensor.highest * 10)) /
               10.0;
    };
    s.offsetPLACA = input.ConsumeIntegralInRange(-10000, 10000) / 10.0;
    s.faixaMinimaPLACA = inLimits();
    s.faixaMaximaPLACA = inLimits();
    if (!(s.faixaMinimaPLACA < s.faixaMaximaPLACA)) {
        s.faixaMinimaPLACA = static_cast<double>(sensor.lowest);
        s.faixaMaximaPLACA = static_cast<double>(sensor.highest);
    }
    qlx::editBoardValues(s);
    qlx::updateIndicationOutputMaxMin(false);
}

// Whatever a broken page might hold.
void brokenPage(FuzzedDataProvider& input) {
    auto& state = deviceState();
    state.faixaMinimaPossivel = input.ConsumeIntegralInRange<integer>(-1000, 1000);
    state.faixaMaximaPossivel = input.ConsumeIntegralInRange<integer>(-1000, 130000);
    state.offsetEditado = someReal(input);
    state.faixaMinimaEditada = someReal(input);
    state.faixaMaximaEditada = someReal(input);
    state.tempoDeAmostragemEditado = input.ConsumeIntegralInRange<integer>(-5, 100);
    state.offsetValido = input.ConsumeBool();
    state.faixaMinimaValida = input.ConsumeBool();
    state.faixaMaximaValida = input.ConsumeBool();
    state.tempoDeAmostragemValido = input.ConsumeBool();
    state.offsetPLACA = input.ConsumeBool() ? state.offsetEditado : someReal(input);
    state.faixaMinimaPLACA = input.ConsumeBool() ? state.faixaMinimaEditada : someReal(input);
    state.faixaMaximaPLACA = input.ConsumeBool() ? state.faixaMaximaEditada : someReal(input);
    state.tempoDeAmostragemPLACA =
        input.ConsumeBool() ? state.tempoDeAmostragemEditado : input.ConsumeIntegral<int8_t>();
}

struct EditedValues {
    double offset;
    double minimum;
    double maximum;
    integer sampling;
};

EditedValues editedNow() {
    const auto& s = deviceState();
    return {s.offsetEditado, s.faixaMinimaEditada, s.faixaMaximaEditada,
            s.tempoDeAmostragemEditado};
}

bool sameReal(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool unchanged(const EditedValues& before) {
    const EditedValues now = editedNow();
    return sameReal(before.offset, now.offset) && sameReal(before.minimum, now.minimum) &&
           sameReal(before.maximum, now.maximum) && before.sampling == now.sampling;
}

// A real as the board keeps it (single precision) and a configuration read decodes it again.
double afterBoardRoundTrip(double value, integer decimals) {
    return qlx::hexStrToDoubleConversion(qlx::doubleToHexStrConversion(value), decimals);
}

// The edited configuration once the board has taken it and a read has brought it back.
std::optional<QString> implausibleAfterRead() {
    const auto& s = deviceState();
    const integer decimals = qlx::sensorInfo(s.tipoDeEntradaEditado).decimals;
    return qlx::implausibleValueLine({s.tipoDeEntradaEditado, s.tipoDeSaidaEditado,
                                      afterBoardRoundTrip(s.offsetEditado, decimals),
                                      afterBoardRoundTrip(s.faixaMinimaEditada, decimals),
                                      afterBoardRoundTrip(s.faixaMaximaEditada, decimals),
                                      s.sinalDeErroEditado, s.tempoDeAmostragemEditado});
}

// The number a real field's text stands for: a comma is a decimal point.
std::optional<double> typedNumber(const QString& text) {
    QString normalised = text;
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    return qlx::parsePlainDecimal(normalised);
}

// Whether `mask` lets `c` through on its own; remembered, since the mask compiles its filter at
// every call. Only for the masks that live as long as the program.
bool passesAlone(const qlx::InputMask& mask, QChar c) {
    static QHash<QPair<const qlx::InputMask*, char16_t>, bool> known;
    const auto key = qMakePair(&mask, c.unicode());
    auto found = known.find(key);
    if (found == known.end()) {
        found = known.insert(key, !mask.apply(QString(c)).isEmpty());
    }
    return *found;
}

// The masks keep, in order, the first characters (up to their places) of the field's set, and
// their filter lets a character through exactly when it belongs to that set.
void checkMask(const qlx::InputMask& mask, int places, const QString& allowed, const QString& text,
               bool probeAlone) {
    FUZZ_CHECK(mask.places() == places, describe(text));
    QString expected;
    for (const QChar c : text) {
        if (probeAlone) {
            FUZZ_CHECK(passesAlone(mask, c) == allowed.contains(c), describe(QString(c)));
        }
        if (allowed.contains(c) && expected.size() < places) {
            expected += c;
        }
    }
    const QString masked = mask.apply(text);
    FUZZ_CHECK(masked == expected, describe(text) + QStringLiteral(" masked to ") + masked);
}

void checkMasks(const QString& text, int places) {
    const QString realCharacters = QStringLiteral("0123456789.,+-");
    checkMask(qlx::maskFormatterOFFSET(), 7, realCharacters, text, true);
    checkMask(qlx::maskFormatterFMIN(), 7, realCharacters, text, true);
    checkMask(qlx::maskFormatterFMAX(), 7, realCharacters, text, true);
    checkMask(qlx::maskFormatterTXATT(), 2, QStringLiteral("0123456789"), text, true);
    const qlx::InputMask custom(places, QStringLiteral("[0-9]|[.]|[,]|[+]|[-]"));
    checkMask(custom, places, realCharacters, text, false);
}

void checkRealField(const QString& text, TextFieldOptions option, bool configured) {
    const auto& state = deviceState();
    const EditedValues before = editedNow();
    const bool valid = qlx::validateFloat(text, option);
    if (!valid) {
        FUZZ_CHECK(unchanged(before), describe(text) + QStringLiteral(" changed a value"));
    }
    if (!configured) {
        return;
    }
    const std::optional<double> typed = typedNumber(text);
    if (!typed) {
        FUZZ_CHECK(!valid, describe(text) + QStringLiteral(" accepted"));
        return;
    }
    const double x = *typed;
    // The wrapper answers as the plain rule does and keeps the page's flag in step.
    bool rule = false;
    switch (option) {
        case TextFieldOptions::offset:
            rule = x >= qlx::kLowestOffset && x <= qlx::kHighestOffset;
            break;
        case TextFieldOptions::minRng:
            rule = qlx::rangeMinimumAccepted(x, state.faixaMinimaPossivel, before.maximum);
            FUZZ_CHECK(state.faixaMinimaValida == valid, describe(text));
            break;
        case TextFieldOptions::maxRng:
            rule = qlx::rangeMaximumAccepted(x, before.minimum, state.faixaMaximaPossivel);
            FUZZ_CHECK(state.faixaMaximaValida == valid, describe(text));
            break;
    }
    FUZZ_CHECK(valid == rule, describe(text) + QStringLiteral(" gave %1 for option %2")
                                                   .arg(static_cast<int>(valid))
                                                   .arg(static_cast<int>(option)));
    if (!valid) {
        return;
    }
    const double stored = option == TextFieldOptions::offset   ? state.offsetEditado
                          : option == TextFieldOptions::minRng ? state.faixaMinimaEditada
                                                               : state.faixaMaximaEditada;
    FUZZ_CHECK(stored == x,
               describe(text) + QStringLiteral(" stored ") + QString::number(stored, 'g', 17));
    const std::optional<QString> refused = implausibleAfterRead();
    FUZZ_CHECK(!refused, describe(text) + QStringLiteral(" accepted, then read back: ") +
                             refused.value_or(QString()));
}

void checkNaturalField(const QString& text, bool configured) {
    const EditedValues before = editedNow();
    const bool valid = qlx::validateNatural(text);
    if (!valid) {
        FUZZ_CHECK(unchanged(before), describe(text) + QStringLiteral(" changed a value"));
    }
    if (!configured) {
        return;
    }
    // Through the mask the text is at most two ASCII digits.
    bool parses = false;
    const int n = text.toInt(&parses);
    if (parses && n >= qlx::kLowestSamplingTime && n <= qlx::kHighestSamplingTime) {
        FUZZ_CHECK(valid, describe(text));
    }
    if (valid) {
        FUZZ_CHECK(deviceState().tempoDeAmostragemEditado == n, describe(text));
        const std::optional<QString> refused = implausibleAfterRead();
        FUZZ_CHECK(!refused, describe(text) + QStringLiteral(" accepted, then read back: ") +
                                 refused.value_or(QString()));
    }
}

// Change tracking, by what it must answer rather than how: with every field valid, nothing to
// send exactly while the edited values equal the board's; with a field invalid, never anything.
void checkChangeTracking(int field, std::size_t invalidFlag) {
    auto& s = deviceState();
    s.offsetValido = s.faixaMinimaValida = s.faixaMaximaValida = s.tempoDeAmostragemValido = true;
    FUZZ_CHECK(qlx::validateChanges(), QStringLiteral("a fresh read has something to send"));
    FUZZ_CHECK(qlx::setProgramButtomColor(false) == qlx::ButtonColour::green,
               QStringLiteral("colour with nothing to send"));

    const auto change = [&](bool apart) {
        const double realStep = apart ? 1.5 : 0.0;
        const integer step = apart ? 1 : 0;
        switch (field) {
            case 0:
                s.tipoDeEntradaEditado = s.tipoDeEntradaPLACA + step;
                break;
            case 1:
                s.tipoDeSaidaEditado = s.tipoDeSaidaPLACA + step;
                break;
            case 2:
                s.offsetEditado = s.offsetPLACA + realStep;
                break;
            case 3:
                s.faixaMinimaEditada = s.faixaMinimaPLACA + realStep;
                break;
            case 4:
                s.faixaMaximaEditada = s.faixaMaximaPLACA + realStep;
                break;
            case 5:
                s.sinalDeErroEditado = s.sinalDeErroPLACA + step;
                break;
            case 6:
                s.nomeAmigavelEditado =
                    s.nomeAmigavelPLACA.value() + (apart ? QStringLiteral("x") : QString());
                break;
            default:
                s.tempoDeAmostragemEditado = s.tempoDeAmostragemPLACA + step;
                break;
        }
    };
    const QString detail = QStringLiteral("field %1").arg(field);
    change(true);
    FUZZ_CHECK(!qlx::validateChanges(), detail + QStringLiteral(": a valid change not seen"));
    FUZZ_CHECK(qlx::setProgramButtomColor(false) == qlx::ButtonColour::orangeAccent, detail);
    FUZZ_CHECK(qlx::setProgramButtomColor(true) == qlx::ButtonColour::red, detail);

    bool* const flags[] = {&s.offsetValido, &s.faixaMinimaValida, &s.faixaMaximaValida,
                           &s.tempoDeAmostragemValido};
    bool* invalid = flags[invalidFlag % std::size(flags)];
    *invalid = false;
    FUZZ_CHECK(qlx::validateChanges(), detail + QStringLiteral(": sent with an invalid field"));
    *invalid = true;

    change(false);
    FUZZ_CHECK(qlx::validateChanges(), detail + QStringLiteral(": changed back, still to send"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    qlx::fuzz::silenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    qlx::resetDeviceState();
    const bool configured = input.ConsumeIntegralInRange(0, 3) != 0;
    if (configured) {
        configuredPage(input);
    } else {
        brokenPage(input);
    }
    const int places = input.ConsumeIntegralInRange(0, 12);
    // The page passes every field's text through its mask; unmasked text tests robustness.
    const bool throughMask = input.ConsumeBool();
    const auto option = static_cast<TextFieldOptions>(input.ConsumeIntegralInRange(0, 3));
    const bool tracking = configured && input.ConsumeIntegralInRange(0, 3) == 0;
    const int trackedField = input.ConsumeIntegralInRange(0, 7);
    const auto invalidFlag = input.ConsumeIntegralInRange<std::size_t>(0, 3);
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));

    checkMasks(text, places);
    if (tracking) {
        checkChangeTracking(trackedField, invalidFlag);
        return 0;
    }
    if (static_cast<int>(option) <= 2) {
        const QString typed = throughMask ? qlx::maskFormatterOFFSET().apply(text) : text;
        checkRealField(typed, option, configured && throughMask);
    } else {
        const QString typed = throughMask ? qlx::maskFormatterTXATT().apply(text) : text;
        checkNaturalField(typed, configured && throughMask);
    }
    return 0;
}
