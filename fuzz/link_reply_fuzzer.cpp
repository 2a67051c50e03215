// Reply acceptance of the link: a made-up board answers sendCommand, the configuration read
// and the configuration write with fuzzed bytes; each result is checked against the framing,
// echo, acknowledgement and retry rules replayed from what went over the line.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <memory>

#include "board_limits.h"
#include "config_session.h"
#include "fuzz_support.h"
#include "global_variables.h"
#include "scripted_line.h"
#include "sensor_ranges.h"
#include "serial_management.h"
#include "value_codecs.h"

namespace {

using qlx::ComandosUART;
using qlx::deviceState;
using qlx::integer;
using qlx::fuzz::LineLog;

// Handed to the scripted line so that it can look up a reply length from a command letter. A
// letter outside the command table gives 0.
int replyLengthOf(char letter) {
    const std::optional<qlx::CommandEntry> entry = qlx::commandEntryForLetter(letter);
    return entry ? entry->replyLength : 0;
}

// Keeps the low byte of each UTF-16 unit, so distinct characters can end up as the same wire byte:
// U+0128 becomes 0x28, which is '(', and U+0129 becomes ')'. A character stored as a surrogate
// pair gives two bytes.
QByteArray wireBytes(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return bytes;
}

// One command as it went over the line: its frames (one per attempt) and the replies read.
struct Exchange {
    QByteArray frame;
    // One entry per attempt, in order. An empty optional is a read that gave no bytes to judge; it
    // still uses up an attempt.
    QList<std::optional<QByteArray>> replies;
};

// Splits the log into commands; retries repeat the same frame, distinct commands differ.
QList<Exchange> exchangesOf(const LineLog& log) {
    // Frame i and read i belong together by position, so the counts must match before the loop
    // below may index both lists with the same i.
    FUZZ_CHECK(log.writes.size() == log.reads.size(),
               QStringLiteral("one read per frame written: %1 frames, %2 reads")
                   .arg(log.writes.size())
                   .arg(log.reads.size()));
    QList<Exchange> exchanges;
    for (qsizetype i = 0; i < log.writes.size(); ++i) {
        // A new command starts at the first frame, at a frame that differs from the last one, or
        // once the last command has used up all its attempts. With a limit of 3, four equal frames
        // would become one exchange of three replies and another of one.
        if (exchanges.isEmpty() || exchanges.back().frame != log.writes[i] ||
            exchanges.back().replies.size() == qlx::kCommandAttempts) {
            exchanges.append({log.writes[i], {}});
        }
        exchanges.back().replies.append(log.reads[i]);
    }
    return exchanges;
}

// What sendCommand must have returned for `exchange`, checking its retries on the way.
QString expectedResult(const Exchange& exchange, ComandosUART command) {
    // The lookup is dereferenced unchecked, so the command must be in the command table.
    const qlx::CommandEntry entry = *qlx::commandEntry(command);
    const int n = entry.replyLength;
    // These two defaults describe the case where no reply is well framed: the result is the error
    // text and every permitted attempt must have been made.
    QString reply = qlx::kCommandError;
    qsizetype attemptsNeeded = qlx::kCommandAttempts;
    for (qsizetype attempt = 0; attempt < exchange.replies.size(); ++attempt) {
        const auto& bytes = exchange.replies[attempt];
        if (!bytes) {
            continue;
        }
        FUZZ_CHECK(bytes->size() <= n, QStringLiteral("read more than the reply length"));
        // A reply ends the retries once it has exactly n bytes with the brackets at both ends. For
        // n = 5, "(A12)" passes, while "(A12" is too short and "xA12)" lacks the opening bracket,
        // so both call for another attempt. The size is tested first to keep front() and back()
        // off an empty array when n is above zero.
        if (bytes->size() == n && bytes->front() == '(' && bytes->back() == ')') {
            // Latin-1 turns each byte into one character, so the positions used below are also
            // byte positions.
            reply = QString::fromLatin1(*bytes);
            attemptsNeeded = attempt + 1;
            break;
        }
    }
    // Catches both giving up too early and sending again after a well-framed reply. If the first
    // read is empty and the second is well framed, attemptsNeeded is 2 and the frame must have
    // gone out twice.
    FUZZ_CHECK(exchange.replies.size() == attemptsNeeded,
               QStringLiteral("frame ") + QString::fromLatin1(exchange.frame) +
                   QStringLiteral(" sent %1 times, expected %2")
                       .arg(exchange.replies.size())
                       .arg(attemptsNeeded));
    // The character after the opening bracket must echo the command letter. A well-framed reply
    // with another letter is an error without a further attempt, because the loop has already
    // stopped at it.
    if (reply == qlx::kCommandError || reply.at(1) != QLatin1Char(entry.letter)) {
        return qlx::kCommandError;
    }
    // A write command is judged by the single character after the letter: '+' is success and
    // anything else is an error, again without a retry.
    if (entry.writes()) {
        return reply.at(2) == QLatin1Char('+') ? qlx::kCommandSuccess : qlx::kCommandError;
    }
    // Skips the bracket and the letter. With two data characters, "(A12)" gives "12".
    return reply.mid(2, entry.dataLength());
}

// A payload holding a bracket once on the wire could end the frame early and smuggle in a
// second command; such a payload is refused before anything is sent.
bool unsafePayload(const QString& payload) {
    // The test looks at the wire bytes and not at the text, because a character such as U+0128 is
    // no bracket in the QString but becomes one when cut to its low byte.
    const QByteArray bytes = wireBytes(payload);
    return bytes.contains('(') || bytes.contains(')');
}

// Starting from a QByteArray makes each + append; two plain chars would be added as numbers
// instead.
QByteArray frameOf(ComandosUART command, const QString& payload) {
    return QByteArray(1, '(') + qlx::commandEntry(command)->letter + wireBytes(payload) + ')';
}

// Members are destroyed in reverse order, so the management object goes before the log that the
// line behind it records into. Keep the log declared first.
struct Link {
    LineLog log;
    std::unique_ptr<qlx::SerialManagement> management;
    bool opened = false;
};

// The scripted line draws on the same input as the caller, so values a caller takes before
// connecting come off the input first. Moving such a draw changes what a saved input means.
void connect(Link& link, FuzzedDataProvider& input) {
    auto line = std::make_shared<qlx::fuzz::ScriptedLine>(input, link.log, replyLengthOf);
    link.management = std::make_unique<qlx::SerialManagement>(
        std::make_shared<qlx::fuzz::ScriptedBackend>(line), 1);
    link.management->setPort(QStringLiteral("/dev/ttyACM0"));
    link.management->openPort();
    // Asked of the line itself and not of the management object under test. It can be false, so
    // each caller has to handle a port that did not open.
    link.opened = line->isOpen();
}

void fuzzOneCommand(FuzzedDataProvider& input) {
    const ComandosUART command = input.PickValueInArray(qlx::kCommandTable).command;
    const std::string payloadBytes = input.ConsumeRandomLengthString(30);
    // Both decodings are needed: Latin-1 stays at or below U+00FF, where each character fits its
    // wire byte, while UTF-8 can give higher characters that lose their upper bits on the wire.
    const QString payload =
        input.ConsumeBool()
            ? QString::fromLatin1(payloadBytes.data(), static_cast<qsizetype>(payloadBytes.size()))
            : QString::fromUtf8(payloadBytes.data(), static_cast<qsizetype>(payloadBytes.size()));
    Link link;
    connect(link, input);
    const QString result = link.management->sendCommand(command, payload);
    // This comes before the payload check because a closed port must give the error text for any
    // payload, with or without brackets.
    if (!link.opened) {
        FUZZ_CHECK(result == qlx::kCommandError, QStringLiteral("closed port gave ") + result);
        return;
    }
    const QList<Exchange> exchanges = exchangesOf(link.log);
    if (unsafePayload(payload)) {
        FUZZ_CHECK(result == qlx::kCommandError && exchanges.isEmpty(),
                   QStringLiteral("payload with a bracket went out: ") + payload);
        return;
    }
    // Retries of the same frame are folded into one exchange, so a count other than 1 means that
    // nothing was sent or that the frame changed between attempts.
    FUZZ_CHECK(exchanges.size() == 1, QStringLiteral("one command, one frame, but sent: ") +
                                          QString::fromLatin1(link.log.writes.join(' ')));
    FUZZ_CHECK(exchanges.front().frame == frameOf(command, payload),
               QStringLiteral("frame ") + QString::fromLatin1(exchanges.front().frame));
    const QString expected = expectedResult(exchanges.front(), command);
    FUZZ_CHECK(result == expected, QStringLiteral("result '") + result +
                                       QStringLiteral("' expected '") + expected +
                                       QStringLiteral("'"));
}

// NaN compares unequal even to itself, so two NaNs are accepted here as the same value.
bool sameReal(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The interval of the board's scaling as the state now holds it.
double expectedInterval() { return qlx::retransmissionChartInterval(qlx::boardOutputScaling()); }

void fuzzConfigurationRead(FuzzedDataProvider& input) {
    // The order matters twice: the frames must go out in this sequence, and the position in this
    // array is the index into the data list below, such as data[2] for the offset and data[7] for
    // the sampling time.
    static const ComandosUART kReadOrder[] = {
        ComandosUART::requisitaTipoDeEntrada,    ComandosUART::requisitaTipoDeSaida,
        ComandosUART::requisitaOffset,           ComandosUART::requisitaFaixaMinima,
        ComandosUART::requisitaFaixaMaxima,      ComandosUART::requisitaTipoDeSinalDeErro,
        ComandosUART::requisitaNomeDaPlaca,      ComandosUART::requisitaTempoDeAmostragem,
        ComandosUART::requisitaNumeroSerial,     ComandosUART::requisitaVersaoDeHardware,
        ComandosUART::requisitaVersaoDeFirmware,
    };
    Link link;
    connect(link, input);
    const bool read = qlx::receiveConfigFromDevice(*link.management);
    const auto& s = deviceState();
    if (!link.opened) {
        FUZZ_CHECK(!read, QStringLiteral("read from a closed port"));
        return;
    }
    const QList<Exchange> exchanges = exchangesOf(link.log);
    // Every command must have been sent, even if an earlier one failed: an error on one field does
    // not cut the read short.
    FUZZ_CHECK(exchanges.size() == std::size(kReadOrder),
               QStringLiteral("%1 commands").arg(exchanges.size()));
    QStringList data;
    for (std::size_t i = 0; i < std::size(kReadOrder); ++i) {
        FUZZ_CHECK(exchanges[static_cast<qsizetype>(i)].frame == frameOf(kReadOrder[i], {}),
                   QString::fromLatin1(exchanges[static_cast<qsizetype>(i)].frame));
        // A failed command adds the error text instead of data, and the decoders below are given
        // that text as they would be given a real reply.
        data.append(expectedResult(exchanges[static_cast<qsizetype>(i)], kReadOrder[i]));
    }

    // The sensor type comes first because its number of decimals is needed to decode the offset
    // and both range limits.
    const integer input0 = qlx::updateIndicationSnsrNumber(data[0]);
    const integer decimals = qlx::sensorInfo(input0).decimals;
    const integer output = qlx::mapCharNumber(data[1]);
    const double offset = qlx::hexStrToDoubleConversion(data[2], decimals);
    const double minimum = qlx::hexStrToDoubleConversion(data[3], decimals);
    const double maximum = qlx::hexStrToDoubleConversion(data[4], decimals);
    // Anything but exactly "H" or "L", including the error text of a failed command, must be
    // stored as 500.
    const integer errorSignal = data[5] == QStringLiteral("H")
                                    ? enumIndex(qlx::ListaIndicesDeSinalDeErro::erroComoFaixaMaxima)
                                : data[5] == QStringLiteral("L")
                                    ? enumIndex(qlx::ListaIndicesDeSinalDeErro::erroComoFaixaMinima)
                                    : 500;
    // NUL characters are dropped wherever they stand in the name, not just at its end.
    QString name = data[6];
    name.remove(QChar(u'\0'));

    const QString detail = QStringLiteral("replies ") + data.join(QStringLiteral("|"));
    FUZZ_CHECK(s.tipoDeEntradaPLACA == input0, detail);
    FUZZ_CHECK(s.casasDecimais == decimals, detail);
    FUZZ_CHECK(s.tipoDeSaidaPLACA == output, detail);
    FUZZ_CHECK(s.unidadeRetransmissao == qlx::retransmissionUnit(output), detail);
    FUZZ_CHECK(sameReal(s.offsetPLACA, offset), detail);
    FUZZ_CHECK(sameReal(s.faixaMinimaPLACA, minimum), detail);
    FUZZ_CHECK(sameReal(s.faixaMaximaPLACA, maximum), detail);
    FUZZ_CHECK(s.sinalDeErroPLACA == errorSignal, detail);
    FUZZ_CHECK(s.nomeAmigavelPLACA.value() == name, detail);
    FUZZ_CHECK(s.numeroSerialPLACA == data[8], detail);
    FUZZ_CHECK(s.versaoDeHardwarePLACA == data[9], detail);
    FUZZ_CHECK(s.versaoDeFirmwarePLACA == data[10], detail);

    const QString& sampling = data[7];
    // isDigit() also accepts decimal digits of other scripts, so the limit of 128 narrows the test
    // to '0' to '9'. A reply of "07" then has to be stored as 7.
    const bool twoDigits = sampling.size() == 2 && sampling[0].isDigit() && sampling[1].isDigit() &&
                           sampling[0].unicode() < 128 && sampling[1].unicode() < 128;
    if (twoDigits) {
        FUZZ_CHECK(s.tempoDeAmostragemPLACA == sampling.toInt(), detail);
    } else if (sampling == qlx::kCommandError ||
               !sampling.contains(QRegularExpression(QStringLiteral("[0-9]")))) {
        // A failed command or a reply with no ASCII digit must give 9999. Mixed data such as "5x"
        // meets neither condition, so no value is demanded for it.
        FUZZ_CHECK(s.tempoDeAmostragemPLACA == 9999, detail);
    }

    // The read answers as the plausibility rule does for the values it stored.
    const bool plausible = !qlx::implausibleValueLine(qlx::boardValues());
    // The board values checked above are stored whether or not the read succeeds; the return value
    // tells whether they are plausible together.
    FUZZ_CHECK(read == plausible, detail);
    if (read) {
        // An accepted read must also carry the board values over into the edited ones, so that
        // nothing counts as changed afterwards. Reals go through sameReal so that a NaN on both
        // sides would match.
        FUZZ_CHECK(s.tipoDeEntradaEditado == s.tipoDeEntradaPLACA &&
                       s.tipoDeSaidaEditado == s.tipoDeSaidaPLACA &&
                       sameReal(s.offsetEditado, s.offsetPLACA) &&
                       sameReal(s.faixaMinimaEditada, s.faixaMinimaPLACA) &&
                       sameReal(s.faixaMaximaEditada, s.faixaMaximaPLACA) &&
                       s.sinalDeErroEditado == s.sinalDeErroPLACA &&
                       s.nomeAmigavelEditado == s.nomeAmigavelPLACA.value() &&
                       s.tempoDeAmostragemEditado == s.tempoDeAmostragemPLACA,
                   detail);
        FUZZ_CHECK(sameReal(s.intervaloGraficoRetransmissao, expectedInterval()), detail);
    } else {
        // A failed read leaves the edited values as they were (the initial ones here).
        FUZZ_CHECK(s.tipoDeEntradaEditado == 0 && s.tempoDeAmostragemEditado == 1 &&
                       s.offsetEditado == 0.0 && s.nomeAmigavelEditado == QStringLiteral(" "),
                   detail);
    }
}

// The first case works in tenths, from -10000.0 to 100000.0. NaN has its own case because
// ConsumeFloatingPoint draws between the type's finite limits.
double someReal(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0:
            return input.ConsumeIntegralInRange(-100000, 1000000) / 10.0;
        case 1:
            return std::nan("");
        default:
            return input.ConsumeFloatingPoint<double>();
    }
}

void fuzzConfigurationWrite(FuzzedDataProvider& input) {
    auto& s = deviceState();
    // Both arguments are evaluated before the choice is made, so the alternative uses up input
    // even when the board value wins. Copying the board value makes unchanged fields common, which
    // two independent random reals would hardly ever be.
    const auto maybeSame = [&input](auto board, auto other) {
        return input.ConsumeBool() ? board : other;
    };
    s.tipoDeEntradaPLACA = input.ConsumeIntegralInRange<integer>(0, 18);
    s.tipoDeEntradaEditado =
        maybeSame(s.tipoDeEntradaPLACA, input.ConsumeIntegralInRange<integer>(0, 18));
    s.tipoDeSaidaPLACA = input.ConsumeIntegralInRange<integer>(0, 7);
    s.tipoDeSaidaEditado =
        maybeSame(s.tipoDeSaidaPLACA, input.ConsumeIntegralInRange<integer>(0, 7));
    s.offsetPLACA = someReal(input);
    s.offsetEditado = maybeSame(s.offsetPLACA, someReal(input));
    s.faixaMinimaPLACA = someReal(input);
    s.faixaMinimaEditada = maybeSame(s.faixaMinimaPLACA, someReal(input));
    s.faixaMaximaPLACA = someReal(input);
    s.faixaMaximaEditada = maybeSame(s.faixaMaximaPLACA, someReal(input));
    s.sinalDeErroPLACA = input.ConsumeIntegralInRange<integer>(0, 1);
    s.sinalDeErroEditado =
        maybeSame(s.sinalDeErroPLACA, input.ConsumeIntegralInRange<integer>(0, 1));
    s.nomeAmigavelPLACA.set(QStringLiteral("QLX Demo"));
    // The limit counts bytes, so a name with multi-byte UTF-8 characters has fewer characters than
    // that. Decoding can also give characters whose low byte is a bracket, which leads to the
    // refused-payload path below.
    const std::string name = input.ConsumeRandomLengthString(qlx::kFriendlyNameLength);
    s.nomeAmigavelEditado =
        maybeSame(s.nomeAmigavelPLACA.value(),
                  QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    s.tempoDeAmostragemPLACA =
        input.ConsumeIntegralInRange<integer>(qlx::kLowestSamplingTime, qlx::kHighestSamplingTime);
    s.tempoDeAmostragemEditado = maybeSame(
        s.tempoDeAmostragemPLACA,
        input.ConsumeIntegralInRange<integer>(qlx::kLowestSamplingTime, qlx::kHighestSamplingTime));

    struct Field {
        ComandosUART command;
        bool differs;
        QString payload;
    };
    // The list follows the order in which the frames are expected. Reals use !(a == b), so NaN on
    // both sides still counts as a change and must be sent, while 0.0 and -0.0 count as equal and
    // must not.
    const QList<Field> fields = {
        {ComandosUART::defineTipoDeEntrada, s.tipoDeEntradaEditado != s.tipoDeEntradaPLACA,
         qlx::updateIndicationSnsrIdentifier(s.tipoDeEntradaEditado)},
        {ComandosUART::defineTipoDeSaida, s.tipoDeSaidaEditado != s.tipoDeSaidaPLACA,
         qlx::mapNumberChar(s.tipoDeSaidaEditado)},
        {ComandosUART::defineOffset, !(s.offsetEditado == s.offsetPLACA),
         qlx::doubleToHexStrConversion(s.offsetEditado)},
        {ComandosUART::defineFaixaMinima, !(s.faixaMinimaEditada == s.faixaMinimaPLACA),
         qlx::doubleToHexStrConversion(s.faixaMinimaEditada)},
        {ComandosUART::defineFaixaMaxima, !(s.faixaMaximaEditada == s.faixaMaximaPLACA),
         qlx::doubleToHexStrConversion(s.faixaMaximaEditada)},
        {ComandosUART::defineTipoDeSinalDeErro, s.sinalDeErroEditado != s.sinalDeErroPLACA,
         s.sinalDeErroEditado == enumIndex(qlx::ListaIndicesDeSinalDeErro::erroComoFaixaMaxima)
             ? QStringLiteral("H")
             : QStringLiteral("L")},
        {ComandosUART::defineNomeDaPlaca, s.nomeAmigavelEditado != s.nomeAmigavelPLACA.value(),
         s.nomeAmigavelEditado},
        {ComandosUART::defineTempoDeAmostragem,
         s.tempoDeAmostragemEditado != s.tempoDeAmostragemPLACA,
         QString::number(s.tempoDeAmostragemEditado)},
    };
    // The send overwrites the board value of each acknowledged field, so the old values are kept
    // here to check the fields that were not acknowledged.
    const integer inputBefore = s.tipoDeEntradaPLACA;
    const integer outputBefore = s.tipoDeSaidaPLACA;
    const double offsetBefore = s.offsetPLACA;
    const double minimumBefore = s.faixaMinimaPLACA;
    const double maximumBefore = s.faixaMaximaPLACA;
    const integer errorBefore = s.sinalDeErroPLACA;
    const QString nameBefore = s.nomeAmigavelPLACA.value();
    const integer samplingBefore = s.tempoDeAmostragemPLACA;

    Link link;
    connect(link, input);
    if (!link.opened) {
        return;
    }
    qlx::sendConfigToDevice(*link.management);

    const QList<Exchange> exchanges = exchangesOf(link.log);
    // Index of the next exchange not yet matched to a field. It moves on only for fields that
    // should have been sent, which keeps the two lists in step.
    qsizetype next = 0;
    for (const Field& field : fields) {
        bool acknowledged = false;
        // A changed field with a bracket in its wire bytes has no exchange. It stays
        // unacknowledged, so its board value must be the old one.
        if (field.differs && !unsafePayload(field.payload)) {
            // Also guards the indexing that follows, since a missing frame would put next past the
            // end of the list.
            FUZZ_CHECK(next < exchanges.size(), QStringLiteral("a changed field was not sent"));
            FUZZ_CHECK(exchanges[next].frame == frameOf(field.command, field.payload),
                       QString::fromLatin1(exchanges[next].frame) + QStringLiteral(" expected ") +
                           QString::fromLatin1(frameOf(field.command, field.payload)));
            // Besides giving the result, this call checks the number of attempts made for the
            // field.
            acknowledged = expectedResult(exchanges[next], field.command) == qlx::kCommandSuccess;
            ++next;
        }
        const QString detail =
            QStringLiteral("field ") + QChar::fromLatin1(qlx::commandEntry(field.command)->letter) +
            (acknowledged ? QStringLiteral(" acknowledged") : QStringLiteral(" not acknowledged"));
        // One rule for every field: the board value becomes the edited one after a '+' reply and
        // otherwise stays as it was. Suppose the offset goes from 1.0 to 2.5: acknowledged, the
        // state must hold 2.5; refused, 1.0.
        switch (field.command) {
            case ComandosUART::defineTipoDeEntrada:
                FUZZ_CHECK(
                    s.tipoDeEntradaPLACA == (acknowledged ? s.tipoDeEntradaEditado : inputBefore),
                    detail);
                break;
            case ComandosUART::defineTipoDeSaida:
                FUZZ_CHECK(
                    s.tipoDeSaidaPLACA == (acknowledged ? s.tipoDeSaidaEditado : outputBefore),
                    detail);
                break;
            case ComandosUART::defineOffset:
                // A plain == would fail here for a NaN offset even when the state is right.
                FUZZ_CHECK(sameReal(s.offsetPLACA, acknowledged ? s.offsetEditado : offsetBefore),
                           detail);
                break;
            case ComandosUART::defineFaixaMinima:
                FUZZ_CHECK(sameReal(s.faixaMinimaPLACA,
                                    acknowledged ? s.faixaMinimaEditada : minimumBefore),
                           detail);
                break;
            case ComandosUART::defineFaixaMaxima:
                FUZZ_CHECK(sameReal(s.faixaMaximaPLACA,
                                    acknowledged ? s.faixaMaximaEditada : maximumBefore),
                           detail);
                break;
            case ComandosUART::defineTipoDeSinalDeErro:
                FUZZ_CHECK(
                    s.sinalDeErroPLACA == (acknowledged ? s.sinalDeErroEditado : errorBefore),
                    detail);
                break;
            case ComandosUART::defineNomeDaPlaca:
                FUZZ_CHECK(s.nomeAmigavelPLACA.value() ==
                               (acknowledged ? s.nomeAmigavelEditado : nameBefore),
                           detail);
                break;
            // Takes the sampling time, the one command in the list without a case of its own. A
            // field added to the list needs its own case, or it would be checked against the
            // sampling time.
            default:
                FUZZ_CHECK(s.tempoDeAmostragemPLACA ==
                               (acknowledged ? s.tempoDeAmostragemEditado : samplingBefore),
                           detail);
                break;
        }
    }
    // Any exchange left over belongs to no changed field, or is a repeat beyond what its field
    // called for.
    FUZZ_CHECK(next == exchanges.size(), QStringLiteral("an unchanged field was sent"));
    // The interval must fit the board values as they stand after the send, including when just
    // some of the fields were acknowledged.
    FUZZ_CHECK(sameReal(s.intervaloGraficoRetransmissao, expectedInterval()),
               QStringLiteral("interval"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    qlx::fuzz::silenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // The device state is global and outlives a single input. Without the reset, a result would
    // depend on the inputs run before it, and a failure could not be repeated from its input
    // alone.
    qlx::resetDeviceState();
    // The first draw picks the scenario. With no data left the provider returns the lower bound,
    // so an empty input runs the single-command case.
    switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0:
            fuzzOneCommand(input);
            break;
        case 1:
            fuzzConfigurationRead(input);
            break;
        default:
            fuzzConfigurationWrite(input);
            break;
    }
    return 0;
}
