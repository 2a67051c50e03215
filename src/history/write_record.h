// Declares one write to a board as a plain value: who wrote what, where and when, and what became
// of each field sent. The history records exactly this.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

#include "board_fields.h"

namespace qlx::history {

// A value as it travelled on the wire and as the tools show it.
struct ValueTexts {
    QString wire;
    QString shown;

    friend bool operator==(const ValueTexts&, const ValueTexts&) = default;
};

// A whole configuration, field by field, in reading order.
using ConfigurationTexts = std::array<ValueTexts, kBoardFieldCount>;

// What became of one field a write planned to send.
struct FieldWrite {
    BoardField field = BoardField::input;
    ValueTexts before;
    ValueTexts sent;  // the value it was to carry
    // Its command never went out: a stop, or the port gone, came first.
    bool notSent = false;
    bool acknowledged = false;
    std::optional<ValueTexts> readBack;  // nullopt: not read back
    bool verified = false;               // the read-back shows the value sent
};

// The board a write went to, as it reported itself.
struct BoardIdentity {
    QString serialNumber;
    QString hardwareVersion;
    QString firmwareVersion;
};

// One write to one board.
struct WriteRecord {
    QDateTime time;  // UTC
    QString station;
    QString user;
    QString tool;
    QString toolVersion;
    BoardIdentity board;
    ConfigurationTexts asFound;
    ConfigurationTexts asLeft;
    QList<FieldWrite> fields;  // one per field planned, in sending order
    QString profileName;       // empty unless a profile was applied
    QString profileSha256;
    // The measurement check an offset correction came from; empty for any other write.
    QString checkUuid;
    // Who wrote, for which work order and why, as typed (or scanned) at the bench; empty when
    // not given, and read back as "não informado".
    QString operatorName;
    QString workOrder;
    QString reason;
};

// The station, the user, the tool and its version of this process, and the time now.
void stampWrite(WriteRecord& record, const QString& tool);

}  // namespace qlx::history
