// Parses the command-line options of qlx4200-sim and applies them to the board.
#include "sim_options.h"

#include <array>
#include <utility>

#include "board_limits.h"

namespace qlx {

namespace {

const std::array<std::pair<const char*, Fault>, 10> kFaultNames = {{
    {"silent", Fault::silent},
    {"late", Fault::late},
    {"shortReply", Fault::shortReply},
    {"unframed", Fault::unframed},
    {"wrongEcho", Fault::wrongEcho},
    {"refuse", Fault::refuse},
    {"nonHex", Fault::nonHex},
    {"stray", Fault::stray},
    {"lostReply", Fault::lostReply},
    {"keepsOldValue", Fault::keepsOldValue},
}};

std::optional<Fault> faultNamed(const QString& name) {
    for (const auto& [text, fault] : kFaultNames) {
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
            return fault;
        }
    }
    return std::nullopt;
}

std::optional<char> singleLetter(const QString& text) {
    if (text.size() != 1 || text.at(0).unicode() > 0x7F || !text.at(0).isLetter()) {
        return std::nullopt;
    }
    return static_cast<char>(text.at(0).unicode());
}

std::optional<float> realOption(const QString& text) {
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok ? std::optional<float>(value) : std::nullopt;
}

const QString kInput = QStringLiteral("input");
const QString kOutput = QStringLiteral("output");
const QString kErrorSignal = QStringLiteral("error-signal");
const QString kOffset = QStringLiteral("offset");
const QString kRangeMinimum = QStringLiteral("range-min");
const QString kRangeMaximum = QStringLiteral("range-max");
const QString kName = QStringLiteral("name");
const QString kSamplingTime = QStringLiteral("sampling-time");
const QString kSerialNumber = QStringLiteral("serial-number");
const QString kHardwareVersion = QStringLiteral("hardware-version");
const QString kFirmwareVersion = QStringLiteral("firmware-version");
const QString kFault = QStringLiteral("fault");
const QString kGoAwayAfter = QStringLiteral("go-away-after");
const QString kLiveValue = QStringLiteral("live-value");
const QString kLiveCounter = QStringLiteral("live-counter");
const QString kLink = QStringLiteral("link");
const QString kFrameLog = QStringLiteral("frame-log");

}  // namespace

std::optional<FaultOption> parseFaultOption(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 4) {
        return std::nullopt;
    }
    FaultOption option;
    const std::optional<char> letter = singleLetter(parts.at(0));
    const std::optional<Fault> fault = faultNamed(parts.at(1));
    if (!letter || !fault) {
        return std::nullopt;
    }
    option.commandLetter = *letter;
    option.fault = *fault;
    bool ok = true;
    if (parts.size() > 2) {
        option.count = parts.at(2).toInt(&ok);
        if (!ok || option.count < -1) {
            return std::nullopt;
        }
    }
    if (parts.size() > 3) {
        option.lateMs = parts.at(3).toInt(&ok);
        if (!ok || option.lateMs < 0) {
            return std::nullopt;
        }
    }
    return option;
}

void addSimOptions(QCommandLineParser& parser) {
    const BoardConfig defaults;
    parser.setApplicationDescription(QStringLiteral(
        "Serves a simulated QLX-4200 board on a pseudo-terminal and prints the terminal's device "
        "path on standard output. Runs until SIGINT or SIGTERM. Each SIGUSR1 switches the board "
        "between answering and silent (as if its cable were pulled), from the next frame on. "
        "SIGUSR2 unplugs it: the terminal is closed (a hang-up) until the next SIGUSR2 plugs it "
        "in again on a new terminal, whose path is printed on a line of its own."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {kInput,
         QStringLiteral("Sensor letter, A to V without O, P, R (default D, K thermocouple)."),
         QStringLiteral("letter"), QString(QLatin1Char(defaults.inputLetter))},
        {kOutput, QStringLiteral("Output letter, A (4...20 mA) to H (10...0 V) (default A)."),
         QStringLiteral("letter"), QString(QLatin1Char(defaults.outputLetter))},
        {kErrorSignal, QStringLiteral("Error signal, H or L (default L)."),
         QStringLiteral("letter"), QString(QLatin1Char(defaults.errorSignalLetter))},
        {kOffset, QStringLiteral("Offset (default 0)."), QStringLiteral("number"),
         QString::number(defaults.offset)},
        {kRangeMinimum, QStringLiteral("Range minimum (default 0)."), QStringLiteral("number"),
         QString::number(defaults.rangeMinimum)},
        {kRangeMaximum, QStringLiteral("Range maximum (default 100)."), QStringLiteral("number"),
         QString::number(defaults.rangeMaximum)},
        {kName,
         QStringLiteral("Friendly name, at most %1 bytes (default \"QLX Demo\").")
             .arg(kFriendlyNameLength),
         QStringLiteral("text"), QString::fromLatin1(defaults.name)},
        {kSamplingTime,
         QStringLiteral("Sampling time in seconds, %1 to %2 (default 1).")
             .arg(kLowestSamplingTime)
             .arg(kHighestSamplingTime),
         QStringLiteral("seconds"), QString::number(defaults.samplingTime)},
        {kSerialNumber, QStringLiteral("Serial number, 14 characters (default KV420012345678)."),
         QStringLiteral("text"), QString::fromLatin1(defaults.serialNumber)},
        {kHardwareVersion, QStringLiteral("Hardware version, 5 characters (default 01.00)."),
         QStringLiteral("text"), QString::fromLatin1(defaults.hardwareVersion)},
        {kFirmwareVersion, QStringLiteral("Firmware version, 5 characters (default 01.03)."),
         QStringLiteral("text"), QString::fromLatin1(defaults.firmwareVersion)},
        {kFault,
         QStringLiteral("Fault for one command letter, repeatable: LETTER:KIND[:COUNT[:MS]]. KIND "
                        "is silent, late, shortReply, unframed, wrongEcho, refuse, nonHex, "
                        "stray (two stray bytes before the reply), lostReply (carried out, "
                        "no reply) or keepsOldValue (a write acknowledged but not stored); COUNT "
                        "is how many commands it "
                        "applies to (-1, the default, for ever); MS is the delay of a late reply "
                        "(from 5001 to 10000 it comes during the toolkit's next attempt). "
                        "Example: i:late:2:7000."),
         QStringLiteral("fault")},
        {kGoAwayAfter, QStringLiteral("Stop answering anything after N commands."),
         QStringLiteral("N")},
        {kLiveValue,
         QStringLiteral("Fixed live value; without it a slow signal inside the range is sent."),
         QStringLiteral("number")},
        {kLiveCounter,
         QStringLiteral("Live value counts the live-value requests: 1 for the first, 2 for the "
                        "second, and so on, so each value shows which request it answers.")},
        {kLink, QStringLiteral("Also make a symbolic link at PATH to the terminal device."),
         QStringLiteral("PATH")},
        {kFrameLog,
         QStringLiteral("Write every frame received to FILE, one per line as it comes, flushed; "
                        "bytes outside printable ASCII as \\xHH, a backslash as \\\\."),
         QStringLiteral("FILE")},
    });
}

std::optional<SimOptions> readSimOptions(const QCommandLineParser& parser, QString& error) {
    SimOptions options;
    BoardConfig& config = options.config;
    const auto fail = [&error](const QString& option, const QString& value) {
        error = QStringLiteral("Bad value for --") + option + QStringLiteral(": ") + value;
        return std::nullopt;
    };

    const auto letter = [&](const QString& option, char& into) {
        const std::optional<char> value = singleLetter(parser.value(option));
        if (value) {
            into = *value;
        }
        return value.has_value();
    };
    for (const auto& [option, field] : {std::pair<QString, char*>{kInput, &config.inputLetter},
                                        {kOutput, &config.outputLetter},
                                        {kErrorSignal, &config.errorSignalLetter}}) {
        if (!letter(option, *field)) {
            return fail(option, parser.value(option));
        }
    }
    for (const auto& [option, field] : {std::pair<QString, float*>{kOffset, &config.offset},
                                        {kRangeMinimum, &config.rangeMinimum},
                                        {kRangeMaximum, &config.rangeMaximum}}) {
        const std::optional<float> value = realOption(parser.value(option));
        if (!value) {
            return fail(option, parser.value(option));
        }
        *field = *value;
    }
    bool ok = false;
    config.samplingTime = parser.value(kSamplingTime).toInt(&ok);
    if (!ok) {
        return fail(kSamplingTime, parser.value(kSamplingTime));
    }
    config.name = parser.value(kName).toUtf8();
    config.serialNumber = parser.value(kSerialNumber).toLatin1();
    config.hardwareVersion = parser.value(kHardwareVersion).toLatin1();
    config.firmwareVersion = parser.value(kFirmwareVersion).toLatin1();

    for (const QString& faultText : parser.values(kFault)) {
        const std::optional<FaultOption> fault = parseFaultOption(faultText);
        if (!fault) {
            return fail(kFault, faultText);
        }
        options.faults.append(*fault);
    }
    if (parser.isSet(kGoAwayAfter)) {
        options.goAwayAfter = parser.value(kGoAwayAfter).toInt(&ok);
        if (!ok || *options.goAwayAfter < 0) {
            return fail(kGoAwayAfter, parser.value(kGoAwayAfter));
        }
    }
    if (parser.isSet(kLiveValue)) {
        options.liveValue = parser.value(kLiveValue).toDouble(&ok);
        if (!ok) {
            return fail(kLiveValue, parser.value(kLiveValue));
        }
    }
    options.liveCounter = parser.isSet(kLiveCounter);
    if (options.liveCounter && options.liveValue) {
        error = QStringLiteral("--live-value and --live-counter exclude each other");
        return std::nullopt;
    }
    options.linkPath = parser.value(kLink);
    options.frameLogPath = parser.value(kFrameLog);
    return options;
}

void applySimOptions(const SimOptions& options, SimulatedBoard& board) {
    board.setConfig(options.config);
    for (const FaultOption& fault : options.faults) {
        board.setFault(fault.commandLetter, fault.fault, fault.count, fault.lateMs);
    }
    if (options.goAwayAfter) {
        board.goAwayAfter(*options.goAwayAfter);
    }
    board.setLiveValue(options.liveValue);
    board.setLiveCounter(options.liveCounter);
}

}  // namespace qlx
