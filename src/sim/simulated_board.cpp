// Answers every command like the QLX-4200 does, with the injected faults.
#include "simulated_board.h"

#include <QtMath>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "board_limits.h"
#include "sensor_ranges.h"
#include "value_codecs.h"

namespace qlx {

namespace {

// One full swing of the demo signal, in seconds of the board's own clock: smoothSignal() reaches
// its highest value 30 s into each period and its lowest at 90 s.
constexpr double kSignalPeriodSeconds = 120.0;

// Sends the float's bit pattern, not its decimal text: 100.0F becomes "42C80000". number() drops
// leading zeros, so 0.0F would come out as "0" without the padding to eight digits.
QByteArray hexOf(float value) {
    return QByteArray::number(std::bit_cast<std::uint32_t>(value), 16)
        .rightJustified(8, '0')
        .toUpper();
}

// The inverse of hexOf(), for either letter case. Length and digits are checked first, so the
// eight digits always fit 32 bits and toUInt() needs no success flag.
std::optional<float> floatOf(const QByteArray& hex) {
    const auto isHexDigit = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    };
    if (hex.size() != 8 || !std::all_of(hex.begin(), hex.end(), isHexDigit)) {
        return std::nullopt;
    }
    return std::bit_cast<float>(static_cast<std::uint32_t>(hex.toUInt(nullptr, 16)));
}

// Fixed-length text fields: cut or padded so the reply length never changes.
QByteArray fixedLength(const QByteArray& text, int length, char pad) {
    // leftJustified() pads but does not shorten by default, so left() has to cut first.
    return text.left(length).leftJustified(length, pad);
}

bool isInputLetter(char letter) {
    return letter >= 'A' && letter <= 'V' && letter != 'O' && letter != 'P' && letter != 'R';
}

bool isOutputLetter(char letter) { return letter >= 'A' && letter <= 'H'; }

// Takes one or two plain digits, so "5" and "05" both give 5, while a sign or a space is refused.
// A number outside the limits also gives nullopt, which applyWrite() turns into a refusal.
std::optional<int> samplingTimeOf(const QByteArray& payload) {
    if (payload.isEmpty() || payload.size() > 2 ||
        !std::all_of(payload.begin(), payload.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int seconds = payload.toInt();
    if (seconds < kLowestSamplingTime || seconds > kHighestSamplingTime) {
        return std::nullopt;
    }
    return seconds;
}

QByteArray frameOf(char letter, const QByteArray& data) {
    return QByteArray(1, '(') + letter + data + ')';
}

// SplitMix64: a well-mixed 64-bit value for each (seed, index), so the noise of a request needs
// no state and the same seed always gives the same sequence.
std::uint64_t mixedBits(std::uint64_t seed, std::uint64_t index) {
    // Relies on unsigned arithmetic wrapping modulo 2^64; signed types would overflow here.
    std::uint64_t z = seed + (index + 1) * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
}

// Uniform in [-1, 1].
double noiseFraction(std::uint64_t seed, std::uint64_t index) {
    constexpr double kTwoTo53 = 9007199254740992.0;
    // Dropping 11 of the 64 bits leaves 53, which a double holds exactly, so the division never
    // rounds up to 1.
    const double unit = static_cast<double>(mixedBits(seed, index) >> 11U) / kTwoTo53;  // [0, 1)
    return 2.0 * unit - 1.0;
}

}  // namespace

SimulatedBoard::SimulatedBoard(BoardConfig config) : config_(std::move(config)) {}

// Replaces any earlier rule for the letter, its remaining count included. A negative count never
// runs down, because handleFrame() decrements positive counts only; a count of 0 stores a rule
// that never applies.
void SimulatedBoard::setFault(char commandLetter, Fault fault, int count, int lateMs) {
    faults_[commandLetter] = FaultRule{fault, count, lateMs};
}

void SimulatedBoard::clearFaults() { faults_.clear(); }

// A rule that has run out stays in the map with 0 remaining, so finding an entry is not enough.
bool SimulatedBoard::faultPending(char commandLetter) const {
    const auto found = faults_.find(commandLetter);
    return found != faults_.end() && found->second.fault != Fault::none &&
           found->second.remaining != 0;
}

void SimulatedBoard::advanceSeconds(double seconds) { clockUs_ += std::llround(seconds * 1e6); }

// With 2, the next two frames are still handled and the third finds the countdown at 0 and sets
// gone_, so answering() stays true until that third frame arrives. With 0 or less the board is
// gone at once, before any frame. A positive count also brings back a board that was gone.
void SimulatedBoard::goAwayAfter(int commands) {
    goAwayCountdown_ = std::max(commands, 0);
    gone_ = commands <= 0;
}

void SimulatedBoard::comeBack() {
    // The countdown has to go too: left at 0, it would set gone_ again on the next frame.
    goAwayCountdown_.reset();
    gone_ = false;
}

// Infinities are stored as NaN as well, because appliedInput() tests for NaN alone.
void SimulatedBoard::setAppliedInput(std::optional<double> value) {
    appliedInput_.store(value && std::isfinite(*value) ? *value
                                                       : std::numeric_limits<double>::quiet_NaN());
}

std::optional<double> SimulatedBoard::appliedInput() const {
    const double value = appliedInput_.load();
    return std::isnan(value) ? std::nullopt : std::optional<double>(value);
}

// Moves the sensed input one step per live-value request. With settleSamples at 4 and a change
// from 20 to 100, the requests sense 40, 60, 80 and 100. If the input changes to 0 when 60 is
// reached, a new run starts from 60: 45, 30, 15, 0.
void SimulatedBoard::settleTowardsAppliedInput() {
    const std::optional<double> applied = appliedInput();
    if (!applied) {
        // Forgetting the sensed value makes the next applied input count as a first one, taken at
        // once instead of settled from the old reading.
        sensedInput_.reset();
        return;
    }
    if (!sensedInput_ || *applied != settleTarget_) {
        // A first input is there at once; a new one sets off from where the board stands.
        settleFrom_ = sensedInput_.value_or(*applied);
        settleTarget_ = *applied;
        settleSteps_ = 0;
    }
    const int steps = std::max(errors_.settleSamples, 1);
    // The cap keeps the count at its last step once settled, so later requests stay on the branch
    // that returns the target itself, free of interpolation rounding.
    settleSteps_ = std::min(settleSteps_ + 1, steps);
    sensedInput_ = settleSteps_ == steps
                       ? settleTarget_
                       : settleFrom_ + (settleTarget_ - settleFrom_) * settleSteps_ / steps;
}

double SimulatedBoard::measuredLiveValue(double appliedInput) const {
    // Before the first live-value request takes it in, the input counts as settled.
    const double sensed = sensedInput_.value_or(appliedInput);
    // The noise depends on the request count, not on the call, so reading the live value
    // repeatedly between two requests gives the same number.
    const double noise =
        errors_.noise * noiseFraction(errors_.noiseSeed, static_cast<std::uint64_t>(liveRequests_));
    // The board adds its configured offset to what it measures, as the real one does.
    return sensed * (1.0 + errors_.gain) + errors_.offset + static_cast<double>(config_.offset) +
           noise;
}

// The sources are tried in order of precedence: counter, fixed value, applied input, sine. Nothing
// is advanced here; handleFrame() and advanceSeconds() do that, so extra calls do not disturb the
// sequence.
float SimulatedBoard::currentLiveValue() const {
    if (liveCounter_) {
        return static_cast<float>(liveRequests_);
    }
    if (fixedLiveValue_) {
        return static_cast<float>(*fixedLiveValue_);
    }
    if (const std::optional<double> applied = appliedInput()) {
        return static_cast<float>(measuredLiveValue(*applied));
    }
    return static_cast<float>(smoothSignal());
}

double SimulatedBoard::smoothSignal() const {
    // A slow sine around the middle of the configured range, kept inside the sensor's span, so
    // the demo shows numbers rather than "Fora da faixa".
    const SensorInfo sensor =
        sensorInfo(updateIndicationSnsrNumber(QString(QLatin1Char(config_.inputLetter))));
    const auto lowest = static_cast<double>(sensor.lowest);
    const auto highest = static_cast<double>(sensor.highest);
    double low = std::clamp(static_cast<double>(config_.rangeMinimum), lowest, highest);
    double high = std::clamp(static_cast<double>(config_.rangeMaximum), lowest, highest);
    // Reached when the configured range is empty or reversed, or lies wholly outside the sensor's
    // span, where clamping makes both ends equal. The negated form also holds if an end is NaN.
    if (!(low < high)) {
        low = lowest;
        high = highest;
    }
    const double middle = (low + high) / 2.0;
    // The swing covers 80 % of the range: for 0 to 100 it runs from 10 to 90 around 50.
    const double amplitude = 0.4 * (high - low);
    const double seconds = static_cast<double>(clockUs_) / 1e6;
    return middle + amplitude * qSin(2.0 * M_PI * seconds / kSignalPeriodSeconds);
}

// A frame is recorded and counted towards going away before its shape is checked, so malformed
// frames and those sent to a silent board count too. After that the fault rule is chosen, the
// command is carried out, and only then is the finished reply damaged; this order lets a write
// take effect although its reply is spoilt.
BoardReply SimulatedBoard::handleFrame(const QByteArray& frame) {
    frames_.append(frame);
    if (goAwayCountdown_) {
        if (*goAwayCountdown_ == 0) {
            gone_ = true;
        } else {
            --*goAwayCountdown_;
        }
    }
    // The shortest valid frame is a letter in parentheses, three bytes. The size test also
    // protects the access to the letter and keeps the payload length from going negative.
    if (gone_ || frame.size() < 3 || !frame.startsWith('(') || !frame.endsWith(')')) {
        return {};
    }
    const char letter = frame.at(1);
    const QByteArray payload = frame.mid(2, frame.size() - 3);
    if (letter == 'i') {
        // Counted before the fault lookup and the read: the first reply in counter mode shows 1,
        // and requests that a fault leaves unanswered still advance the count, the noise and the
        // settling.
        ++liveRequests_;
        settleTowardsAppliedInput();
    }

    // Copied before the count is lowered, so the last use still applies. A use is spent on each
    // well-formed frame with this letter, even where the fault has no effect, such as refuse on a
    // read.
    FaultRule rule;
    if (auto found = faults_.find(letter); found != faults_.end() && found->second.remaining != 0) {
        rule = found->second;
        if (found->second.remaining > 0) {
            --found->second.remaining;
        }
    }
    if (rule.fault == Fault::silent) {
        return {};
    }

    // A letter the board does not know goes unanswered.
    const std::optional<CommandEntry> entry = commandEntryForLetter(letter);
    if (!entry) {
        return {};
    }
    QByteArray reply;
    // For keepsOldValue and refuse the conditions short-circuit before applyWrite(), so the stored
    // configuration stays untouched; keepsOldValue therefore acknowledges any payload, even one
    // applyWrite() would reject.
    if (entry->writes()) {
        // A board that keeps its old value still acknowledges; only reading back tells.
        const bool accepted = rule.fault == Fault::keepsOldValue ||
                              (rule.fault != Fault::refuse && applyWrite(*entry, payload));
        reply = frameOf(letter, accepted ? "+" : "-");
    } else {
        const QByteArray data = readData(*entry);
        reply = frameOf(letter, rule.fault == Fault::nonHex ? QByteArray(data.size(), 'Z') : data);
    }

    BoardReply answer{reply, 0};
    // Silent, refuse, nonHex and keepsOldValue have already had their effect above and fall to the
    // default. The reply holds at least "(", the letter and ")", so the cases may chop, index or
    // replace its last byte without checking the length.
    switch (rule.fault) {
        case Fault::late:
            answer.delayMs = rule.lateMs;
            break;
        case Fault::shortReply:
            answer.bytes.chop(1);
            break;
        case Fault::unframed:
            answer.bytes.back() = '*';
            break;
        case Fault::wrongEcho:
            // The next letter stands in for the right one; 'z' has none after it, so it steps back
            // to 'y'.
            answer.bytes[1] = static_cast<char>(letter == 'z' ? 'y' : letter + 1);
            break;
        case Fault::stray:
            answer.bytes.prepend(kStrayBytes);
            break;
        case Fault::lostReply:
            answer.bytes.clear();
            break;
        default:
            break;
    }
    return answer;
}

QByteArray SimulatedBoard::readData(const CommandEntry& entry) const {
    // Text fields are cut or padded to the table's data length.
    const int length = entry.dataLength();
    switch (entry.command) {
        case ComandosUART::requisitaTipoDeEntrada:
            return QByteArray(1, config_.inputLetter);
        case ComandosUART::requisitaTipoDeSaida:
            return QByteArray(1, config_.outputLetter);
        case ComandosUART::requisitaTipoDeSinalDeErro:
            return QByteArray(1, config_.errorSignalLetter);
        case ComandosUART::requisitaOffset:
            return hexOf(config_.offset);
        case ComandosUART::requisitaFaixaMinima:
            return hexOf(config_.rangeMinimum);
        case ComandosUART::requisitaFaixaMaxima:
            return hexOf(config_.rangeMaximum);
        case ComandosUART::requisitaTempoDeAmostragem:
            // With a data length of 2, a sampling time of 5 is sent as "05"; right() keeps the
            // reply length fixed even if the number has more digits.
            return QByteArray::number(config_.samplingTime)
                .rightJustified(length, '0')
                .right(length);
        case ComandosUART::requisitaNomeDaPlaca:
            return fixedLength(config_.name, length, '\0');
        case ComandosUART::requsitaValorDaSaida:
            return hexOf(currentLiveValue());
        case ComandosUART::requisitaVersaoDeHardware:
            return fixedLength(config_.hardwareVersion, length, ' ');
        case ComandosUART::requisitaVersaoDeFirmware:
            return fixedLength(config_.firmwareVersion, length, ' ');
        case ComandosUART::requisitaNumeroSerial:
            return fixedLength(config_.serialNumber, length, ' ');
        default:
            return {};
    }
}

// Each case checks the whole payload before it assigns, so a refused write leaves the
// configuration as it was. The result becomes the "+" or "-" of the reply.
bool SimulatedBoard::applyWrite(const CommandEntry& entry, const QByteArray& payload) {
    const bool oneLetter = payload.size() == 1;
    switch (entry.command) {
        case ComandosUART::defineTipoDeEntrada:
            if (!oneLetter || !isInputLetter(payload.at(0))) {
                return false;
            }
            config_.inputLetter = payload.at(0);
            return true;
        case ComandosUART::defineTipoDeSaida:
            if (!oneLetter || !isOutputLetter(payload.at(0))) {
                return false;
            }
            config_.outputLetter = payload.at(0);
            return true;
        case ComandosUART::defineTipoDeSinalDeErro:
            if (payload != "H" && payload != "L") {
                return false;
            }
            config_.errorSignalLetter = payload.at(0);
            return true;
        case ComandosUART::defineOffset:
        case ComandosUART::defineFaixaMinima:
        case ComandosUART::defineFaixaMaxima: {
            const std::optional<float> value = floatOf(payload);
            if (!value) {
                return false;
            }
            // A reference to the one field the command names, so the three float commands share
            // their parsing and assignment.
            float& field = entry.command == ComandosUART::defineOffset ? config_.offset
                           : entry.command == ComandosUART::defineFaixaMinima
                               ? config_.rangeMinimum
                               : config_.rangeMaximum;
            field = *value;
            return true;
        }
        case ComandosUART::defineTempoDeAmostragem: {
            const std::optional<int> seconds = samplingTimeOf(payload);
            if (!seconds) {
                return false;
            }
            config_.samplingTime = *seconds;
            return true;
        }
        case ComandosUART::defineNomeDaPlaca:
            // A name that is too long is refused, not cut. A shorter one, even empty, is stored as
            // sent and padded only when readData() returns it.
            if (payload.size() > kFriendlyNameLength) {
                return false;
            }
            config_.name = payload;
            return true;
        default:
            return false;
    }
}

void SimulatedBoard::setPluggedIn(bool pluggedIn) {
    // Only the change from unplugged to plugged gives a new address; repeating a call changes
    // nothing. The address is raised before the flag is stored, so a thread that sees the port
    // return also sees its new address.
    if (pluggedIn && !pluggedIn_.load()) {
        ++usbAddress_;
    }
    pluggedIn_.store(pluggedIn);
}

}  // namespace qlx
