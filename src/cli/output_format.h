// Declares how qlx4200-cli shows ports, configurations and samples as text or JSON.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include "board_fields.h"
#include "serial_port_seam.h"

namespace qlx::cli {

// One serial port as `list` shows it.
struct PortListing {
    QString port;
    UsbDescriptors usb;
    bool board = false;  // the desktop tool's manufacturer match
};

// A table with a heading line, one line per port.
QStringList portTable(const QList<PortListing>& ports);
QJsonObject portJson(const PortListing& port);

// The configuration and identity in the device state, as `read` shows them.
QStringList configurationLines(const QString& port);
// The profile document of a board holding `held` (its reals not rounded), with the identity and
// limits in the device state.
QJsonObject configurationJson(const QString& port, const FieldValues& held);

// One processed sample: the time, then the indication and the retransmission as the live-value
// panel shows them.
QString sampleLine(const QTime& time, const QString& indication, const QString& retransmission);

// Indented JSON text ending in a line break, every control character and bidirectional control
// inside a string escaped.
QString jsonText(const QJsonValue& value);

}  // namespace qlx::cli
