// Field checks: the input masks, validateFloat for each field, validateNatural, and the
// change tracking, from random page state and random typed text.
#include <fuzzer/FuzzedDataProvider.h>

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "field_validation.h"
#include "fuzz_support.h"
#include "global_variables.h"

namespace {

using qlx::deviceState;
using qlx::integer;
using qlx::TextFieldOptions;

QString describe(const QString& text) {
    return QStringLiteral("text '") + text + QStringLiteral("'");
}

// What the mask should give: the first `places` characters that match the one-character filter.
QString expectedMasked(const QString& text, int places, const QString& filter) {
    static QHash<QString, QRegularExpression> compiled;  // the few filters, compiled once
    auto found = compiled.find(filter);
    if (found == compiled.end()) {
        found = compiled.insert(
            filter, QRegularExpression(QStringLiteral("^(?:") + filter + QStringLiteral(")$")));
    }
    const QRegularExpression& oneCharacter = *found;
    QString kept;
    for (const QChar c : text) {
        if (kept.size() < places && oneCharacter.match(QString(c)).hasMatch()) {
            kept += c;
        }
    }
    return kept;
}

// An optional sign, digits with at most one point, digits on at least one side of it.
std::optional<double> parseTypedReal(QString text) {
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    int position = 0;
    if (position < text.size() &&
        (text[position] == QLatin1Char('+') || text[position] == QLatin1Char('-'))) {
        ++position;
    }
    int digits = 0;
    int points = 0;
    for (; position < text.size(); ++position) {
        const QChar c = text[position];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
        } else if (c == QLatin1Char('.') && points == 0) {
            ++points;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    return std::strtod(text.toLatin1().constData(), nullptr);  // the C locale: point only
}

void randomisePageState(FuzzedDataProvider& input) {
    auto& state = deviceState();
    const auto someReal = [&input] {
        switch (input.ConsumeIntegralInRange(0, 3)) {
            case 0:
                return static_cast<double>(input.ConsumeIntegralInRange(-2000, 130000));
            case 1:
                return input.ConsumeIntegralInRange(-200000, 200000) / 100.0;
            case 2:
                return std::nan("");
            default:
                return input.ConsumeFloatingPoint<double>();
        }
    };
    state.faixaMinimaPossivel = input.ConsumeIntegralInRange<integer>(-1000, 1000);
    state.faixaMaximaPossivel = input.ConsumeIntegralInRange<integer>(-1000, 130000);
    state.offsetEditado = someReal();
    state.faixaMinimaEditada = someReal();
    state.faixaMaximaEditada = someReal();
    state.tempoDeAmostragemEditado = input.ConsumeIntegralInRange<integer>(-5, 100);
    state.offsetValido = input.ConsumeBool();
    state.faixaMinimaValida = input.ConsumeBool();
    state.faixaMaximaValida = input.ConsumeBool();
    state.tempoDeAmostragemValido = input.ConsumeBool();
    state.offsetPLACA = input.ConsumeBool() ? state.offsetEditado : someReal();
    state.faixaMinimaPLACA = input.ConsumeBool() ? state.faixaMinimaEditada : someReal();
    state.faixaMaximaPLACA = input.ConsumeBool() ? state.faixaMaximaEditada : someReal();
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

void checkRealField(const QString& rawText, TextFieldOptions option, bool throughMask) {
    const auto& state = deviceState();
    const QString text = throughMask ? qlx::maskFormatterOFFSET().apply(rawText) : rawText;
    const EditedValues before = editedNow();
    const bool valid = qlx::validateFloat(text, option);
    const std::optional<double> typed = parseTypedReal(text);

    if (!valid) {
        FUZZ_CHECK(unchanged(before), describe(text) + QStringLiteral(" changed a value"));
    }
    if (!throughMask) {
        return;  // the page never passes unmasked text; only robustness matters there
    }
    if (!typed) {
        FUZZ_CHECK(!valid, describe(text) + QStringLiteral(" accepted"));
        return;
    }
    const double x = *typed;
    bool expected = true;
    switch (option) {
        case TextFieldOptions::offset:
            // Only an offset that a later configuration read accepts (-1000 to 1000) may be
            // stored; a board holding any other would refuse every connection afterwards.
            expected = x >= -1000.0 && x <= 1000.0;
            break;
        case TextFieldOptions::minRng:
            expected = static_cast<double>(state.faixaMinimaPossivel) <= x && x < before.maximum;
            FUZZ_CHECK(state.faixaMinimaValida == valid, describe(text));
            break;
        case TextFieldOptions::maxRng:
            expected = before.minimum < x && x <= static_cast<double>(state.faixaMaximaPossivel);
            FUZZ_CHECK(state.faixaMaximaValida == valid, describe(text));
            break;
    }
    FUZZ_CHECK(valid == expected,
               describe(text) + QStringLiteral(" gave %1 for option %2; limits [%3, %4], edited "
                                               "range [%5, %6]")
                                    .arg(static_cast<int>(valid))
                                    .arg(static_cast<int>(option))
                                    .arg(state.faixaMinimaPossivel)
                                    .arg(state.faixaMaximaPossivel)
                                    .arg(before.minimum, 0, 'g', 17)
                                    .arg(before.maximum, 0, 'g', 17));
    if (valid) {
        const double stored = option == TextFieldOptions::offset   ? state.offsetEditado
                              : option == TextFieldOptions::minRng ? state.faixaMinimaEditada
                                                                   : state.faixaMaximaEditada;
        FUZZ_CHECK(stored == x,
                   describe(text) + QStringLiteral(" stored ") + QString::number(stored, 'g', 17));
    }
}

void checkNaturalField(const QString& rawText, bool throughMask) {
    const QString text = throughMask ? qlx::maskFormatterTXATT().apply(rawText) : rawText;
    const EditedValues before = editedNow();
    const bool valid = qlx::validateNatural(text);
    const integer stored = deviceState().tempoDeAmostragemEditado;
    if (!valid) {
        FUZZ_CHECK(unchanged(before), describe(text) + QStringLiteral(" changed a value"));
    } else {
        FUZZ_CHECK(stored >= 1 && stored <= 60, describe(text));
    }
    if (throughMask) {
        bool parses = false;
        const int n = text.toInt(&parses);
        const bool expected = parses && n >= 1 && n <= 60;
        FUZZ_CHECK(valid == expected, describe(text));
        if (valid) {
            FUZZ_CHECK(stored == n, describe(text));
        }
    }
}

void checkMasks(const QString& text, int places) {
    static const QString kRealFilter = QStringLiteral("[0-9]|[.]|[,]|[+]|[-]");
    static const QString kDigitFilter = QStringLiteral("[0-9]");
    const struct {
        const qlx::InputMask& mask;
        int places;
        const QString& filter;
    } fixedMasks[] = {
        {qlx::maskFormatterOFFSET(), 7, kRealFilter},
        {qlx::maskFormatterFMIN(), 7, kRealFilter},
        {qlx::maskFormatterFMAX(), 7, kRealFilter},
        {qlx::maskFormatterTXATT(), 2, kDigitFilter},
    };
    for (const auto& fixed : fixedMasks) {
        FUZZ_CHECK(fixed.mask.places() == fixed.places, describe(text));
        FUZZ_CHECK(fixed.mask.apply(text) == expectedMasked(text, fixed.places, fixed.filter),
                   describe(text) + QStringLiteral(" masked to ") + fixed.mask.apply(text));
    }
    const qlx::InputMask custom(places, kRealFilter);
    FUZZ_CHECK(custom.apply(text) == expectedMasked(text, places, kRealFilter), describe(text));
}

void checkChangeTracking() {
    const auto& s = deviceState();
    const bool nothingToSend = qlx::validateChanges();
    const bool allValid =
        s.offsetValido && s.faixaMinimaValida && s.faixaMaximaValida && s.tempoDeAmostragemValido;
    const bool allEqual =
        s.tipoDeEntradaEditado == s.tipoDeEntradaPLACA &&
        s.tipoDeSaidaEditado == s.tipoDeSaidaPLACA && s.offsetEditado == s.offsetPLACA &&
        s.faixaMinimaEditada == s.faixaMinimaPLACA && s.faixaMaximaEditada == s.faixaMaximaPLACA &&
        s.sinalDeErroEditado == s.sinalDeErroPLACA &&
        s.nomeAmigavelEditado == s.nomeAmigavelPLACA.value() &&
        s.tempoDeAmostragemEditado == s.tempoDeAmostragemPLACA;
    FUZZ_CHECK(nothingToSend == (allEqual || !allValid), QStringLiteral("validateChanges"));
    FUZZ_CHECK(qlx::setProgramButtomColor(true) == qlx::ButtonColour::red,
               QStringLiteral("colour with a failed send"));
    FUZZ_CHECK(qlx::setProgramButtomColor(false) ==
                   (nothingToSend ? qlx::ButtonColour::green : qlx::ButtonColour::orangeAccent),
               QStringLiteral("colour without a failed send"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    qlx::fuzz::silenceStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    qlx::resetDeviceState();
    randomisePageState(input);
    const int places = input.ConsumeIntegralInRange(0, 12);
    const bool throughMask = input.ConsumeBool();
    const auto option = static_cast<TextFieldOptions>(input.ConsumeIntegralInRange(0, 3));
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));

    checkMasks(text, places);
    if (static_cast<int>(option) <= 2) {
        checkRealField(text, option, throughMask);
    } else {
        checkNaturalField(text, throughMask);
    }
    checkChangeTracking();
    return 0;
}
