// Parses the command-line options of qlx4200-sim and applies them to the board.
#include "sim_options.h"

#include <array>
#include <cmath>
#include <utility>

#include "applied_input_file.h"
#include "board_limits.h"

namespace qlx {

namespace {

// Names for the KIND part of --fault. The help text of that option lists them again by hand and
// the array's size is written out, so a new kind has to be added in all three places.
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

// Upper and lower case count the same, so "SHORTREPLY" finds shortReply; an empty or unknown name
// gives nullopt.
std::optional<Fault> faultNamed(const QString& name) {
    for (const auto& [text, fault] : kFaultNames) {
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
            return fault;
        }
    }
    return std::nullopt;
}

// The ASCII limit comes before the cast to char, so a letter such as "Ñ" (0xD1) is refused instead
// of becoming a negative or cut-off code. Case is kept: "d" and "D" stay different letters.
std::optional<char> singleLetter(const QString& text) {
    if (text.size() != 1 || text.at(0).unicode() > 0x7F || !text.at(0).isLetter()) {
        return std::nullopt;
    }
    return static_cast<char>(text.at(0).unicode());
}

// The whole text has to be a number with a point for the decimals: "0.5" gives 0.5, while "0,5"
// and an empty text give nullopt. --applied goes through appliedInputOf instead, which takes a
// comma.
std::optional<float> realOption(const QString& text) {
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok ? std::optional<float>(value) : std::nullopt;
}

// Option names without their two dashes. Definitions, look-ups and error messages share these
// constants because the parser finds options by text, so a misspelt name would only show at run
// time.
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
const QString kApplied = QStringLiteral("applied");
const QString kAppliedFile = QStringLiteral("applied-file");
const QString kErrorGain = QStringLiteral("error-gain");
const QString kErrorOffset = QStringLiteral("error-offset");
const QString kNoise = QStringLiteral("noise");
const QString kSettleSamples = QStringLiteral("settle-samples");
const QString kLink = QStringLiteral("link");
const QString kFrameLog = QStringLiteral("frame-log");

// A finite number, as the options' other reals but never infinite.
std::optional<double> finiteOption(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// A gain error as a fraction ("0.002") or in percent ("0.2%").
std::optional<double> gainOption(const QString& text) {
    // Traced for "0.2%": the sign is cut off, "0.2" gives 0.2, and dividing by 100 gives 0.002. A
    // lone "%" leaves an empty text, which is no number and is refused.
    const bool percent = text.endsWith(QLatin1Char('%'));
    const std::optional<double> value = finiteOption(percent ? text.chopped(1) : text);
    if (!value) {
        return std::nullopt;
    }
    return percent ? *value / 100.0 : *value;
}

}  // namespace

// Reads LETTER:KIND[:COUNT[:MS]] and returns nullopt if one part is wrong. "i:late:2:7000" gives
// the letter i, late, a count of 2 and 7000 ms; "i:silent" sets only the first two, and the count
// and delay keep the defaults of FaultOption.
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
        // A part that is there but empty is an error, not a default: in "i:late:" the count is "",
        // so toInt sets `ok` to false. -1 is the lowest count taken.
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

// Options that fill BoardConfig get its defaults as their default value, so readSimOptions() can
// parse them without asking isSet(). The others have none: when not typed they read as an empty
// text, and isSet() or a test for emptiness tells them apart.
void addSimOptions(QCommandLineParser& parser) {
    // The default values come from here, but those named in the help texts are typed out by hand,
    // so a change in BoardConfig has to be repeated there.
    const BoardConfig defaults;
    parser.setApplicationDescription(QStringLiteral(
        "Serves a simulated QLX-4200 board on a pseudo-terminal and prints the terminal's device "
        "path on standard output. Runs until SIGINT or SIGTERM. Each SIGUSR1 switches the board "
        "between answering and silent (as if its cable were pulled), from the next frame on. "
        "SIGUSR2 unplugs it: the terminal is closed (a hang-up) until the next SIGUSR2 plugs it "
        "in again on a new terminal, whose path is printed on a line of its own. With "
        "--applied-file the calibrator's input is read again from that file before each "
        "live-value reply."));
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
        {kApplied,
         QStringLiteral("Input applied by a simulated calibrator, in the indication's unit: the "
                        "live value follows it through the board's errors below and its "
                        "configured offset (not with --live-value or --live-counter)."),
         QStringLiteral("number")},
        {kAppliedFile,
         QStringLiteral("Read the applied input again from FILE before each live-value reply, "
                        "so a script moves it while the board runs (echo 25.5 > FILE); the "
                        "first word of its first line counts, a comma may mark the decimals, "
                        "and while FILE is missing, empty or holds no number the input stays."),
         QStringLiteral("FILE")},
        {kErrorGain,
         QStringLiteral("Gain error of the board on the applied input, as a fraction (0.002) or "
                        "in percent (0.2%) (default 0)."),
         QStringLiteral("gain")},
        {kErrorOffset,
         QStringLiteral("Offset error of the board on the applied input, in the indication's "
                        "unit (default 0)."),
         QStringLiteral("number")},
        {kNoise,
         QStringLiteral("Noise amplitude on the applied input, in the indication's unit: each "
                        "live value within +/- N, the same pseudo-random sequence every run "
                        "(default 0)."),
         QStringLiteral("N")},
        {kSettleSamples,
         QStringLiteral("Live-value requests a new applied input takes to be reached, in equal "
                        "steps (default 0: at once)."),
         QStringLiteral("S")},
        {kLink, QStringLiteral("Also make a symbolic link at PATH to the terminal device."),
         QStringLiteral("PATH")},
        {kFrameLog,
         QStringLiteral("Write every frame received to FILE, one per line as it comes, flushed; "
                        "bytes outside printable ASCII as \\xHH, a backslash as \\\\."),
         QStringLiteral("FILE")},
    });
}

// Turns the parsed command line into SimOptions and stops at the first bad value: the result is
// then nullopt and `error` names the option at fault. No board is touched before
// applySimOptions().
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
    // Each pair ties an option to the field it fills, so a failure can name the option. Only the
    // first pair spells out its type; the other entries take theirs from it.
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
    // The name is taken as UTF-8, and the help gives its limit in bytes: "Señal" has 5 letters but
    // 6 bytes. The other three texts are taken as Latin-1, one byte a character.
    config.name = parser.value(kName).toUtf8();
    config.serialNumber = parser.value(kSerialNumber).toLatin1();
    config.hardwareVersion = parser.value(kHardwareVersion).toLatin1();
    config.firmwareVersion = parser.value(kFirmwareVersion).toLatin1();

    // values() gives each --fault in the order typed, where value() would give just the last one.
    // One bad entry refuses the whole command line.
    for (const QString& faultText : parser.values(kFault)) {
        const std::optional<FaultOption> fault = parseFaultOption(faultText);
        if (!fault) {
            return fail(kFault, faultText);
        }
        options.faults.append(*fault);
    }
    // Without the option the optional stays empty, which applySimOptions() tells apart from a
    // count of 0. 0 is accepted, a negative number is not.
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
    // A fixed value and a counter would both decide the same reply, so the pair is refused rather
    // than ranked.
    if (options.liveCounter && options.liveValue) {
        error = QStringLiteral("--live-value and --live-counter exclude each other");
        return std::nullopt;
    }
    if (parser.isSet(kApplied)) {
        // Parsed by the same function as the applied-input file, so "25,5 V" is taken as 25.5 here
        // too.
        options.appliedInput = appliedInputOf(parser.value(kApplied));
        if (!options.appliedInput) {
            return fail(kApplied, parser.value(kApplied));
        }
    }
    options.appliedInputPath = parser.value(kAppliedFile);
    // An empty path counts as no file. A simulated input excludes a preset live value, but
    // --applied and --applied-file may come together: the first then gives the input to start
    // from.
    if ((options.appliedInput || !options.appliedInputPath.isEmpty()) &&
        (options.liveValue || options.liveCounter)) {
        error =
            QStringLiteral("--applied and --applied-file exclude --live-value and --live-counter");
        return std::nullopt;
    }
    MeasurementErrors& errors = options.errors;
    // An option that was not typed counts as success and leaves the default in `into`; false means
    // that `parse` refused the text. `parse` is a parameter so that the gain can take a percent
    // sign while offset and noise take plain numbers.
    const auto realInto = [&parser](const QString& option, double& into, auto parse) {
        if (!parser.isSet(option)) {
            return true;
        }
        const std::optional<double> value = parse(parser.value(option));
        if (value) {
            into = *value;
        }
        return value.has_value();
    };
    if (!realInto(kErrorGain, errors.gain, gainOption)) {
        return fail(kErrorGain, parser.value(kErrorGain));
    }
    if (!realInto(kErrorOffset, errors.offset, finiteOption)) {
        return fail(kErrorOffset, parser.value(kErrorOffset));
    }
    // Noise is an amplitude, so -0.5 is refused after parsing. Gain and offset errors may be
    // negative: "-0.2%" is a gain error of -0.002.
    if (!realInto(kNoise, errors.noise, finiteOption) || errors.noise < 0.0) {
        return fail(kNoise, parser.value(kNoise));
    }
    if (parser.isSet(kSettleSamples)) {
        errors.settleSamples = parser.value(kSettleSamples).toInt(&ok);
        if (!ok || errors.settleSamples < 0) {
            return fail(kSettleSamples, parser.value(kSettleSamples));
        }
    }
    // Both paths are empty when their options were not typed, which is how a caller can tell that
    // no link or log was asked for.
    options.linkPath = parser.value(kLink);
    options.frameLogPath = parser.value(kFrameLog);
    return options;
}

// Hands the options to the board through its setters. The three paths in `options` (applied input
// file, link and frame log) are not used here, so the caller has to act on them.
void applySimOptions(const SimOptions& options, SimulatedBoard& board) {
    board.setConfig(options.config);
    for (const FaultOption& fault : options.faults) {
        board.setFault(fault.commandLetter, fault.fault, fault.count, fault.lateMs);
    }
    if (options.goAwayAfter) {
        board.goAwayAfter(*options.goAwayAfter);
    }
    // These setters are called even when their options were not typed: the board then gets
    // nullopt, false or the default errors.
    board.setLiveValue(options.liveValue);
    board.setLiveCounter(options.liveCounter);
    board.setMeasurementErrors(options.errors);
    board.setAppliedInput(options.appliedInput);
}

}  // namespace qlx
