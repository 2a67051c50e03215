// Decodes a configuration read's replies and checks them, without the device state.
#include "config_read.h"

#include <algorithm>

#include "command_reply.h"
#include "console.h"
#include "field_codecs.h"
#include "sensor_ranges.h"
#include "value_codecs.h"

namespace qlx {

namespace {

// The line for a value outside its field's limits. A NaN passes: every comparison with it is
// false.
std::optional<QString> outside(const BoardFieldInfo& info, const FieldValue& value) {
    const QString head = QString::fromLatin1(info.implausibleLine.data(),
                                             static_cast<qsizetype>(info.implausibleLine.size()));
    if (const auto* number = std::get_if<integer>(&value)) {
        const auto lowest = static_cast<integer>(info.lowest);
        const auto highest = static_cast<integer>(info.highest);
        if (*number < lowest || *number > highest) {
            return head + QString::number(*number);
        }
    } else if (const auto* real = std::get_if<double>(&value)) {
        if (*real < info.lowest || *real > info.highest) {
            return head + shortestRealText(*real);
        }
    }
    return std::nullopt;
}

}  // namespace

ConfigRead decodeConfigRead(const ConfigReadReplies& replies) {
    ConfigRead read;
    // The input type comes first: the reals are decoded with its decimals.
    const FieldValue input = decodeFieldData(BoardField::input, replies.of(BoardField::input), 0);
    const integer decimals = sensorInfo(std::get<integer>(input)).decimals;
    for (const BoardField field : kAllBoardFields) {
        read.values[field] = decodeFieldData(field, replies.of(field), decimals);
        read.held[field] = read.values[field];
        if (boardFieldInfo(field).codec == FieldCodec::hexReal) {
            if (const std::optional<FieldValue> exact = exactFieldValue(field, replies.of(field))) {
                read.held[field] = *exact;
            }
        }
    }
    read.identity = replies.identity;
    read.answered = std::any_of(replies.fields.begin(), replies.fields.end(),
                                [](const QString& data) { return data != kCommandError; });
    const std::optional<QString> line = implausibleValueLine(read.values);
    if (line) {
        consoleLine(*line);
        consoleLine(QStringLiteral("Values not in range!"));
    }
    read.plausible = !line;
    return read;
}

std::optional<QString> implausibleValueLine(const FieldValues& values) {
    // Checked in field order; only the first implausible value is named.
    for (const BoardFieldInfo& info : kBoardFields) {
        if (info.implausibleLine.empty()) {
            continue;
        }
        if (std::optional<QString> line = outside(info, values[info.field])) {
            return line;
        }
    }
    return std::nullopt;
}

}  // namespace qlx
