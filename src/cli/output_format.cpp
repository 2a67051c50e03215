// Formats ports, configurations and samples as text lines and as JSON.
#include "output_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "config_profile.h"
#include "device_config_state.h"
#include "display_text.h"
#include "global_variables.h"
#include "help_text.h"
#include "shown_values.h"
#include "type_names.h"
#include "value_codecs.h"
#include "wire_text.h"

namespace qlx::cli {

namespace {

// Formats port listings, the board's configuration and live samples as text lines or JSON. The
// port functions work only from the listing they are given, while configurationLines,
// configurationJson and sampleLine read the shared deviceState(), which must already hold the
// board's values when they are called. Tables are built as rows of cells and padded by
// alignedRows. A missing USB value becomes a dash in text and null in JSON. jsonText turns a JSON
// value into text with control characters escaped.
QString textOrDash(const std::optional<QByteArray>& bytes) {
    return bytes ? decodeUsbString(*bytes) : QStringLiteral("-");
}

// Needs both numbers; with either one missing the whole cell is a dash, not half a pair. Each is
// padded to four lower-case hexadecimal digits, so 26 and 300 give "001a:012c".
QString usbIdentifiers(const UsbDescriptors& usb) {
    if (!usb.vendorId || !usb.productId) {
        return QStringLiteral("-");
    }
    const auto hex = [](int id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')); };
    return hex(*usb.vendorId) + QLatin1Char(':') + hex(*usb.productId);
}

// Null marks a descriptor that is absent; one that is present but empty stays an empty string.
QJsonValue textOrNull(const std::optional<QByteArray>& bytes) {
    return bytes ? QJsonValue(decodeUsbString(*bytes)) : QJsonValue(QJsonValue::Null);
}

// Tests for presence, not for value, so a held 0 is written as 0 and not as null.
QJsonValue numberOrNull(const std::optional<int>& number) {
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

// Columns padded to their widest cell; the last column is not padded.
QStringList alignedRows(const QList<QStringList>& rows) {
    // Grows as longer rows turn up, so rows may differ in length. Columns are visited from left to
    // right, so appending one zero is enough to make room for the next.
    QList<qsizetype> widths;
    for (const QStringList& row : rows) {
        for (qsizetype column = 0; column < row.size(); ++column) {
            if (widths.size() <= column) {
                widths.append(0);
            }
            widths[column] = std::max(widths.at(column), row.at(column).size());
        }
    }
    QStringList lines;
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype column = 0; column < row.size(); ++column) {
            // Two blanks separate the columns: with "COM3" and "COM12" in one column the width is
            // 5, and both cells are filled to 7 characters. A row's own last cell is left as it
            // is, so lines carry no padding at the end.
            line += column + 1 < row.size()
                        ? row.at(column).leftJustified(widths.at(column) + 2, QLatin1Char(' '))
                        : row.at(column);
        }
        lines.append(line);
    }
    return lines;
}

QString withUnit(double value, const QString& unit) {
    return shortestRealText(value) + QLatin1Char(' ') + unit;
}

// Every value other than erroComoFaixaMaxima reads as "min", including one outside the
// enumeration.
QString errorSignalWord(integer sinalDeErro) {
    return sinalDeErro == enumIndex(ListaIndicesDeSinalDeErro::erroComoFaixaMaxima)
               ? QStringLiteral("max")
               : QStringLiteral("min");
}

// An identity entry as shown: the versions without their padding.
QString shownIdentity(IdentityField field, const QString& text) {
    return field == IdentityField::serialNumber ? text : shownVersion(text);
}

QString rowLabel(const QString& label) { return label + QLatin1Char(':'); }

}  // namespace

QStringList portTable(const QList<PortListing>& ports) {
    // The heading is an ordinary row, so its words count towards the column widths, and it is the
    // only line when there are no ports.
    QList<QStringList> rows{{QStringLiteral("PORTA"), QStringLiteral("QLX-4200"),
                             QStringLiteral("VID:PID"), QStringLiteral("FABRICANTE"),
                             QStringLiteral("PRODUTO")}};
    for (const PortListing& listing : ports) {
        rows.append({listing.port, listing.board ? QStringLiteral("sim") : QStringLiteral("não"),
                     usbIdentifiers(listing.usb), textOrDash(listing.usb.manufacturer),
                     textOrDash(listing.usb.product)});
    }
    return alignedRows(rows);
}

QJsonObject portJson(const PortListing& port) {
    return {{QStringLiteral("port"), port.port},
            {QStringLiteral("qlx4200"), port.board},
            {QStringLiteral("manufacturer"), textOrNull(port.usb.manufacturer)},
            {QStringLiteral("product"), textOrNull(port.usb.product)},
            {QStringLiteral("vendorId"), numberOrNull(port.usb.vendorId)},
            {QStringLiteral("productId"), numberOrNull(port.usb.productId)}};
}

QStringList configurationLines(const QString& port) {
    // Everything below except the port name comes from this shared state; nothing is asked of the
    // board here.
    const DeviceState& s = deviceState();
    const QString& unit = s.unidadeIndicacao;
    const FieldValues board = state::boardConfiguration(s);
    const IdentityTexts identity = state::boardIdentity(s);
    const auto fieldRow = [&](BoardField field, const QString& value) {
        return QStringList{rowLabel(fieldLabel(field)), value};
    };
    const auto identityRow = [&](IdentityField field) {
        return QStringList{rowLabel(identityLabel(field)),
                           shownIdentity(field, identity.at(fieldIndex(field)))};
    };
    // Covers the fields held as double, which all carry the indication unit. Input, output and
    // sampling time are held as integers and are fetched separately below.
    const auto real = [&](BoardField field) { return withUnit(board.get<double>(field), unit); };
    const QList<QStringList> rows{
        {QStringLiteral("Porta:"), port},
        fieldRow(BoardField::name, board.get<QString>(BoardField::name)),
        identityRow(IdentityField::serialNumber),
        identityRow(IdentityField::hardwareVersion),
        identityRow(IdentityField::firmwareVersion),
        fieldRow(BoardField::input, shownInputType(board.get<integer>(BoardField::input))),
        fieldRow(BoardField::output, shownOutputType(board.get<integer>(BoardField::output))),
        fieldRow(BoardField::offset, real(BoardField::offset)),
        fieldRow(BoardField::rangeMinimum, real(BoardField::rangeMinimum)),
        fieldRow(BoardField::rangeMaximum, real(BoardField::rangeMaximum)),
        {QStringLiteral("Faixa permitida:"),
         shortestRealText(static_cast<double>(s.faixaMinimaPossivelPLACA)) + QStringLiteral(" a ") +
             withUnit(static_cast<double>(s.faixaMaximaPossivelPLACA), unit)},
        fieldRow(BoardField::errorSignal,
                 shownErrorSignal(s.sinalDeErroPLACA) + QStringLiteral(" (") +
                     errorSignalWord(s.sinalDeErroPLACA) + QLatin1Char(')')),
        fieldRow(
            BoardField::samplingTime,
            QString::number(board.get<integer>(BoardField::samplingTime)) + QStringLiteral(" s")),
    };
    return alignedRows(rows);
}

// The field values come from `held`, not from the device state, which supplies only the
// accompanying information. The two must belong to the same board.
QJsonObject configurationJson(const QString& port, const FieldValues& held) {
    return profileJson(held, state::boardProfileInformation(deviceState(), port, versionText()));
}

QString sampleLine(const QTime& time, const QString& indication, const QString& retransmission) {
    // The two readings carry different units, each taken from the device state at the moment of
    // the call.
    const DeviceState& s = deviceState();
    return time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") +
           liveValueText(indication, s.unidadeIndicacao).text + QStringLiteral("  ") +
           liveValueText(retransmission, s.unidadeRetransmissao).text;
}

QString jsonText(const QJsonValue& value) {
    // A JSON document holds an array or an object at its top. Any other value, such as a bare
    // number, converts to an empty object and prints as one.
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    const QString text = QString::fromUtf8(document.toJson(QJsonDocument::Indented));
    // Qt escapes U+0000 to U+001F but writes DEL, the C1 controls and the bidirectional controls
    // as they are, which JSON allows and a terminal may obey (or reorder the line by). They occur
    // only inside strings, where JSON's escape of four hexadecimal digits means the same, so the
    // data stays exact.
    QString escaped;
    // Only a starting size: an escaped character takes six places instead of one, and the string
    // grows when needed.
    escaped.reserve(text.size());
    for (const QChar character : text) {
        // The lower bound matters because line breaks are control characters too, and the ones
        // that indent the document must stay as they are. U+009B, for example, becomes a backslash
        // followed by "u009b".
        if ((character.category() == QChar::Other_Control && character.unicode() >= 0x7F) ||
            isBidiControl(character)) {
            escaped += QStringLiteral("\\u%1").arg(character.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            escaped += character;
        }
    }
    return escaped;
}

}  // namespace qlx::cli
