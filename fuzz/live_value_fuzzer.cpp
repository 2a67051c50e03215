// Live-value decoding: random reply data under a random board configuration, checked against
// the rule written out step by step here.
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <bit>
#include <cmath>

#include "fuzz_support.h"
#include "global_variables.h"
#include "live_value.h"
#include "value_codecs.h"

namespace {

using qlx::deviceState;
using qlx::integer;

double someRange(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return static_cast<double>(input.ConsumeIntegralInRange(-1000, 120000));
        case 1:
            return input.ConsumeIntegralInRange(-100000, 100000) / 100.0;
        case 2:
            return std::nan("");
        default:
            return input.ConsumeFloatingPoint<double>();
    }
}

void randomiseBoard(FuzzedDataProvider& input) {
    static const double kEndpoints[][2] = {{4, 20}, {20, 4}, {0, 5},  {5, 0},
                                           {1, 5},  {5, 1},  {0, 10}, {10, 0}};
    auto& s = deviceState();
    s.casasDecimais = input.ConsumeIntegralInRange<integer>(0, 3);
    s.tipoDeSaidaPLACA = input.ConsumeIntegralInRange<integer>(0, 7);
    const auto& ends = kEndpoints[s.tipoDeSaidaPLACA];
    s.saidaMinimaRetransmissao = ends[0];
    s.saidaMaximaRetransmissao = ends[1];
    if (input.ConsumeBool()) {  // whatever a broken state might hold
        s.saidaMinimaRetransmissao = someRange(input);
        s.saidaMaximaRetransmissao = someRange(input);
    }
    s.faixaMinimaPLACA = someRange(input);
    s.faixaMaximaPLACA = input.ConsumeBool() ? s.faixaMinimaPLACA : someRange(input);
    s.faixaMinimaPossivelPLACA = input.ConsumeIntegralInRange<integer>(-1000, 1000);
    s.faixaMaximaPossivelPLACA = input.ConsumeIntegralInRange<integer>(-1000, 130000);
}

QString replyData(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0: {  // a well-formed reply
            const auto pattern = input.ConsumeIntegral<std::uint32_t>();
            return QStringLiteral("%1").arg(pattern, 8, 16, QLatin1Char('0')).toUpper();
        }
        case 1: {  // a plausible value of the sensor
            const auto value =
                static_cast<float>(input.ConsumeIntegralInRange(-400000, 200000000) / 1000.0);
            return QStringLiteral("%1").arg(std::bit_cast<std::uint32_t>(value), 8, 16,
                                            QLatin1Char('0'));
        }
        default: {  // whatever came down the line
            const std::string bytes = input.ConsumeRandomLengthString(16);
            return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        }
    }
}

QString stateText() {
    const auto& s = deviceState();
    const auto real = [](double v) { return QString::number(v, 'g', 17); };
    return QStringLiteral(
               "casasDecimais=%1 tipoDeSaidaPLACA=%2 saida=[%3, %4] faixa=[%5, %6] "
               "possivel=[%7, %8]")
        .arg(s.casasDecimais)
        .arg(s.tipoDeSaidaPLACA)
        .arg(real(s.saidaMinimaRetransmissao), real(s.saidaMaximaRetransmissao),
             real(s.faixaMinimaPLACA), real(s.faixaMaximaPLACA))
        .arg(s.faixaMinimaPossivelPLACA)
        .arg(s.faixaMaximaPossivelPLACA);
}

QStringList expectedTexts(const QString& data) {
    const auto& s = deviceState();
    const QString erroSensor = QStringLiteral("Erro Sensor");
    const double a = qlx::hexStrToDoubleConversion(data, s.casasDecimais);
    const QString indication = qlx::doubleToStringConversion(a, s.casasDecimais);
    if (indication == erroSensor) {
        return {erroSensor, erroSensor};
    }
    const double tolerance = (s.tipoDeSaidaPLACA == 0 || s.tipoDeSaidaPLACA == 1) ? 0.4 : 0.2;
    const double e = s.saidaMinimaRetransmissao +
                     (s.saidaMaximaRetransmissao - s.saidaMinimaRetransmissao) *
                         (a - s.faixaMinimaPLACA) / (s.faixaMaximaPLACA - s.faixaMinimaPLACA);
    const double low = std::min(s.saidaMinimaRetransmissao, s.saidaMaximaRetransmissao);
    const double high = std::max(s.saidaMinimaRetransmissao, s.saidaMaximaRetransmissao);
    if (!(e < low - tolerance) && !(e > high + tolerance)) {
        return {indication, qlx::doubleToStringConversion(e, 3)};
    }
    if (a < static_cast<double>(s.faixaMinimaPossivelPLACA) ||
        a > static_cast<double>(s.faixaMaximaPossivelPLACA)) {
        return {erroSensor, erroSensor};
    }
    return {QStringLiteral("Fora da faixa"), QStringLiteral("Fora da faixa")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    qlx::fuzz::silenceStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    qlx::resetDeviceState();
    randomiseBoard(input);
    const QString reply = replyData(input);

    const QStringList texts = qlx::updateValuesFromStringReceived(reply);
    const QStringList expected = expectedTexts(reply);
    FUZZ_CHECK(texts == expected,
               QStringLiteral("data '") + reply + QStringLiteral("' gave [") +
                   texts.join(QStringLiteral("|")) + QStringLiteral("] expected [") +
                   expected.join(QStringLiteral("|")) + QStringLiteral("] ") + stateText());
    return 0;
}
