// Shows the history's entries as lines, CSV and JSON.
#include "history_rows.h"

#include <QJsonObject>
#include <algorithm>

#include "display_text.h"
#include "person_time.h"

namespace qlx::history {

namespace {

// Turns stored writes into text lines, CSV and JSON, with one line, row or object per field of a
// write and the write's own values repeated in each. A write without fields therefore yields
// nothing. Lists become whole results through historyLines, historyCsv and historyJson, while
// appendHistoryCsvRows and HistoryJsonArray add one write at a time to the caller's byte array, so
// large histories can go out in pieces. The JSON array must be opened, appended to and closed in
// that order. The streaming paths write their bytes by hand through growTail, the put functions
// and cutTail.
QJsonValue textsJson(const ValueTexts& texts) {
    return QJsonObject{{QStringLiteral("wire"), texts.wire},
                       {QStringLiteral("shown"), texts.shown}};
}

constexpr int kJsonIndent = 4;  // QJsonDocument::Indented's spaces per level

// Depth 2 gives 8 spaces. Past the length of kSpaces the indent stops growing, which keeps the
// copy inside the array; the 1 taken off is the terminating NUL.
void appendIndent(QByteArray& json, int depth) {
    static constexpr char kSpaces[] = "                                                ";
    json.append(kSpaces, std::min<qsizetype>(qsizetype{kJsonIndent} * depth, sizeof kSpaces - 1));
}

// Only the low four bits count, so callers can pass a shifted unit without masking it.
char hexDigit(unsigned value) { return "0123456789abcdef"[value & 0xFU]; }

// Room for `most` more bytes at the end of `bytes`, to write through the pointer returned;
// cutTail then drops what was not written. Both keep the array's capacity.
char* growTail(QByteArray& bytes, qsizetype most) {
    // The pointer is taken after resize, which may move the data. Until cutTail runs, nothing else
    // may grow the array, or the pointer would be left dangling.
    const qsizetype at = bytes.size();
    bytes.resize(at + most);
    return bytes.data() + at;
}

// `end` must point into this same array; its distance from the start becomes the new size.
void cutTail(QByteArray& bytes, const char* end) { bytes.resize(end - bytes.constData()); }

char* putUnicodeEscape(char* out, char16_t unit) {
    *out++ = '\\';
    *out++ = 'u';
    *out++ = hexDigit(unit >> 12U);
    *out++ = hexDigit(unit >> 8U);
    *out++ = hexDigit(unit >> 4U);
    *out++ = hexDigit(unit);
    return out;
}

// One character of the Basic Multilingual Plane (no surrogate) or a whole pair, as UTF-8.
char* putUtf8(char* out, char32_t code) {
    // Uses the shortest form for the code: U+00E9 gives C3 A9 and U+20AC gives E2 82 AC. It writes
    // at most four bytes and checks no room, so the caller must have reserved it.
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0U | (code >> 6U));
        *out++ = static_cast<char>(0x80U | (code & 0x3FU));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0U | (code >> 12U));
        *out++ = static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
        *out++ = static_cast<char>(0x80U | (code & 0x3FU));
    } else {
        *out++ = static_cast<char>(0xF0U | (code >> 18U));
        *out++ = static_cast<char>(0x80U | ((code >> 12U) & 0x3FU));
        *out++ = static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
        *out++ = static_cast<char>(0x80U | (code & 0x3FU));
    }
    return out;
}

// Points into the string's own storage, so the string must outlive the pointer and stay unchanged
// meanwhile.
const char16_t* unitsOf(const QString& text) {
    return reinterpret_cast<const char16_t*>(text.constData());
}

// The time in UTC as Qt::ISODate or, with `milliseconds`, Qt::ISODateWithMs writes it, without
// the cost of a formatted print for every entry.
QString isoTime(const QDateTime& time, bool milliseconds) {
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    const QTime clock = utc.time();
    // The template below has room for four year digits and no sign; other years and invalid times
    // are left to Qt.
    if (!date.isValid() || date.year() < 1000 || date.year() > 9999 || !clock.isValid()) {
        return utc.toString(milliseconds ? Qt::ISODateWithMs : Qt::ISODate);
    }
    char text[] = "0000-00-00T00:00:00.000Z";
    const auto put = [&text](int at, int value, int digits) {
        // Fills the digits from right to left, so 7 in two digits becomes "07". Separators in the
        // template are not touched.
        for (int i = digits - 1; i >= 0; --i, value /= 10) {
            text[at + i] = static_cast<char>('0' + value % 10);
        }
    };
    put(0, date.year(), 4);
    put(5, date.month(), 2);
    put(8, date.day(), 2);
    put(11, clock.hour(), 2);
    put(14, clock.minute(), 2);
    put(17, clock.second(), 2);
    if (!milliseconds) {
        // The first 19 characters end with the seconds; the milliseconds are cut off, not rounded.
        return QLatin1String(text, 19) + QLatin1Char('Z');
    }
    put(20, clock.msec(), 3);
    return QString::fromLatin1(text, sizeof text - 1);
}

// A JSON string as Qt writes it (UTF-8; a quote, a backslash and U+0000 to U+001F escaped, half
// a surrogate pair as \u), with DEL, the C1 controls and the bidirectional controls escaped too.
void appendJsonString(QByteArray& json, const QString& text) {
    // The worst case for one UTF-16 unit. A surrogate pair needs four bytes for its two units,
    // well inside this.
    constexpr qsizetype kLongestPerUnit = 6;  // \uXXXX
    // The 2 is for the surrounding quotes: a text of three units reserves 3 * 6 + 2 = 20 bytes,
    // and cutTail gives back the unused ones.
    char* out = growTail(json, kLongestPerUnit * text.size() + 2);
    *out++ = '"';
    const char16_t* unit = unitsOf(text);
    const char16_t* const end = unit + text.size();
    while (unit != end) {
        const char16_t u = *unit++;
        // Plain ASCII is tested first as the common case; the branches after it rely on it having
        // been taken out.
        if (u >= 0x20 && u < 0x7F && u != u'"' && u != u'\\') {
            *out++ = static_cast<char>(u);
        } else if (u == u'"' || u == u'\\') {
            *out++ = '\\';
            *out++ = static_cast<char>(u);
        } else if (u < 0x20) {
            // Indexed by the unit minus 8: U+000A gives index 2, "n". The NUL at index 3 stands
            // for U+000B, which has no short escape in JSON and is kept out by the test below.
            static constexpr char kShort[] = "btn\0fr";  // U+0008 to U+000D
            if (u >= 0x08 && u <= 0x0D && u != 0x0B) {
                *out++ = '\\';
                *out++ = kShort[u - 0x08];
            } else {
                out = putUnicodeEscape(out, u);
            }
        } else if (QChar::isHighSurrogate(u) && unit != end && QChar::isLowSurrogate(*unit)) {
            // Takes the second unit as well, so the loop moves on by two: D83D DE00 becomes
            // U+1F600, written F0 9F 98 80.
            out = putUtf8(out, QChar::surrogateToUcs4(u, *unit++));
        } else if (u <= 0x9F || isBidiControl(QChar(u)) || QChar::isSurrogate(u)) {
            // Whole pairs were taken by the branch before, so a surrogate that gets here is half
            // of one and has no valid UTF-8 form. The lower bound needs no test: smaller units
            // have been handled.
            out = putUnicodeEscape(out, u);
        } else {
            out = putUtf8(out, u);
        }
    }
    *out++ = '"';
    cutTail(json, out);
}

// One cell as csvRow writes it after inertCell: quoted, its quotes doubled, when it holds a
// comma, a quote, CR, LF or a tab.
void appendCsvCell(QByteArray& csv, const QString& cell) {
    // The first characters that can make a spreadsheet read a cell as a formula. Testing them here
    // means inertCell runs just for the cells that start with one.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    const QString text =
        !cell.isEmpty() && formulaStarts.contains(cell.front()) ? inertCell(cell) : cell;
    const char16_t* const begin = unitsOf(text);
    const char16_t* const end = begin + text.size();
    // Decided on the text after inertCell, since that is what gets written.
    const bool quoted = std::any_of(begin, end, [](char16_t u) {
        return u == u',' || u == u'"' || u == u'\r' || u == u'\n' || u == u'\t';
    });
    // Also covers a doubled quote (two bytes for one unit) and a pair (four bytes for two units);
    // the 2 added below is for the enclosing quotes.
    constexpr qsizetype kLongestPerUnit = 3;  // UTF-8 of the plane's last characters
    char* out = growTail(csv, kLongestPerUnit * text.size() + 2);
    if (quoted) {
        *out++ = '"';
    }
    for (const char16_t* unit = begin; unit != end;) {
        const char16_t u = *unit++;
        // The cell a"b is written as "a""b".
        if (u == u'"' && quoted) {
            *out++ = '"';
            *out++ = '"';
        } else if (QChar::isHighSurrogate(u) && unit != end && QChar::isLowSurrogate(*unit)) {
            // The pair is tried before the single surrogate; in the other order each half would
            // become a replacement character.
            out = putUtf8(out, QChar::surrogateToUcs4(u, *unit++));
        } else if (QChar::isSurrogate(u)) {
            out = putUtf8(out, QChar::ReplacementCharacter);  // as QString::toUtf8 does
        } else {
            out = putUtf8(out, u);
        }
    }
    if (quoted) {
        *out++ = '"';
    }
    cutTail(csv, out);
}

// Builds one object's members at one depth, each on its own line, keys in the order given
// (QJsonObject's: sorted).
class JsonMembers {
  public:
    // The brace opens here and closes in the destructor, so the builder's scope decides where the
    // object ends. Nothing else should be written to the array between members.
    JsonMembers(QByteArray& json, int depth) : json_(json), depth_(depth) { json_ += "{\n"; }
    // A copy would write the closing brace a second time.
    JsonMembers(const JsonMembers&) = delete;
    JsonMembers& operator=(const JsonMembers&) = delete;

    // Returns the array right after the colon; the caller must append exactly one value before the
    // next key. The name is written without escaping, so it must need none.
    QByteArray& key(const char* name) {
        if (!first_) {
            json_ += ",\n";
        }
        first_ = false;
        appendIndent(json_, depth_ + 1);
        json_ += '"';
        json_ += name;
        json_ += "\": ";
        return json_;
    }
    void text(const char* name, const QString& value) { appendJsonString(key(name), value); }
    void flag(const char* name, bool value) { key(name) += value ? "true" : "false"; }
    // The inner object is closed when `inner` goes out of scope at the end of this method, before
    // the outer builder can write another key.
    void texts(const char* name, const ValueTexts& value) {
        key(name);
        JsonMembers inner(json_, depth_ + 1);
        inner.text("shown", value.shown);
        inner.text("wire", value.wire);
    }
    // The last member leaves no line break behind it, so one is written before the brace, which
    // lines up with the object's own depth.
    ~JsonMembers() {
        json_ += '\n';
        appendIndent(json_, depth_);
        json_ += '}';
    }

  private:
    // Only a reference: the array must outlive the builder, as the destructor still writes to it.
    QByteArray& json_;
    int depth_;
    bool first_ = true;
};

}  // namespace

QString fieldName(BoardField field) { return fieldLabel(field); }

QString shownTime(const QDateTime& time) { return personTime(time); }

QString shownBoard(const StoredWrite& write) {
    const QString& serial = write.record.board.serialNumber;
    return write.simulated ? serial + QStringLiteral(" (simulada)") : serial;
}

// The order of the tests ranks the outcomes. `verified` comes before `readBack` because a checked
// field may carry a value read back too; past it, a value read back is reported as a mismatch.
// `acknowledged` matters only when nothing was read back.
QString verdictText(const FieldWrite& write) {
    if (write.notSent) {
        return QStringLiteral("não enviado");
    }
    if (write.verified) {
        return QStringLiteral("conferido na placa");
    }
    if (write.readBack) {
        return QStringLiteral("não gravado: a placa tem ") + write.readBack->shown;
    }
    return write.acknowledged ? QStringLiteral("confirmado, não lido de volta")
                              : QStringLiteral("sem confirmação, não lido de volta");
}

QString notGivenOr(const QString& text) {
    return text.isEmpty() ? QStringLiteral("não informado") : text;
}

// All three values go in with one arg() call, so a "%2" typed in the operator's name is not taken
// for a placeholder.
QString whoAndWhyText(const WriteRecord& record) {
    return QStringLiteral("operador: %1  OS: %2  motivo: %3")
        .arg(notGivenOr(record.operatorName), notGivenOr(record.workOrder),
             notGivenOr(record.reason));
}

QStringList historyLines(const StoredWrite& write) {
    QStringList lines;
    const WriteRecord& r = write.record;
    const QString profile =
        r.profileName.isEmpty() ? QString() : QStringLiteral(" (perfil %1)").arg(r.profileName);
    // Formatted once per write and skipped when there is no field to show it on.
    const QString time = r.fields.isEmpty() ? QString() : shownTime(r.time);
    const QString board = shownBoard(write);
    for (const FieldWrite& field : r.fields) {
        // The profile and the waiting mark bring their own leading space, so a line without them
        // has no gap where they would stand.
        lines << QStringLiteral("%1  %2  %3  %4  %5 %6  %7: %8 -> %9: %10%11  %12%13")
                     .arg(time, board, r.station, r.user, r.tool, r.toolVersion,
                          fieldName(field.field), field.before.shown, field.sent.shown)
                     .arg(verdictText(field), profile, whoAndWhyText(r),
                          write.waiting ? QStringLiteral(" [aguarda o servidor]") : QString());
    }
    return lines;
}

QStringList historyLines(const QList<StoredWrite>& writes) {
    QStringList lines;
    for (const StoredWrite& write : writes) {
        lines << historyLines(write);
    }
    return lines;
}

// These columns must match, in number and order, the cells array in appendHistoryCsvRows; nothing
// checks that they do.
QByteArray historyCsvHeader() {
    return csvRow({QStringLiteral("Hora (UTC)"),
                   QStringLiteral("Número de série"),
                   QStringLiteral("Versão de hardware"),
                   QStringLiteral("Versão de firmware"),
                   QStringLiteral("Estação"),
                   QStringLiteral("Usuário"),
                   QStringLiteral("Ferramenta"),
                   QStringLiteral("Versão"),
                   QStringLiteral("Campo"),
                   QStringLiteral("Antes"),
                   QStringLiteral("Antes (fio)"),
                   QStringLiteral("Enviado"),
                   QStringLiteral("Enviado (fio)"),
                   QStringLiteral("Confirmado"),
                   QStringLiteral("Lido de volta"),
                   QStringLiteral("Lido de volta (fio)"),
                   QStringLiteral("Conferido"),
                   QStringLiteral("Resultado"),
                   QStringLiteral("Perfil"),
                   QStringLiteral("SHA-256 do perfil"),
                   QStringLiteral("UUID do registro"),
                   QStringLiteral("Placa simulada"),
                   QStringLiteral("UUID da verificação"),
                   QStringLiteral("Operador"),
                   QStringLiteral("Ordem de serviço"),
                   QStringLiteral("Motivo")})
        .toUtf8();
}

void appendHistoryCsvRows(QByteArray& csv, const StoredWrite& write, CsvLineEnd lineEnd) {
    const auto yesNo = [](bool value) {
        return value ? QStringLiteral("sim") : QStringLiteral("não");
    };
    const WriteRecord& r = write.record;
    // One conversion serves all the rows of the write.
    const QString time = isoTime(r.time, false);
    for (qsizetype i = 0; i < r.fields.size(); ++i) {
        const FieldWrite& f = r.fields.at(i);
        // Same order as historyCsvHeader. A value not read back leaves two empty cells, and
        // value(i) gives an empty cell if there are fewer UUIDs than fields.
        const QString cells[] = {time,
                                 r.board.serialNumber,
                                 r.board.hardwareVersion,
                                 r.board.firmwareVersion,
                                 r.station,
                                 r.user,
                                 r.tool,
                                 r.toolVersion,
                                 fieldName(f.field),
                                 f.before.shown,
                                 f.before.wire,
                                 f.sent.shown,
                                 f.sent.wire,
                                 yesNo(f.acknowledged),
                                 f.readBack ? f.readBack->shown : QString(),
                                 f.readBack ? f.readBack->wire : QString(),
                                 yesNo(f.verified),
                                 verdictText(f),
                                 r.profileName,
                                 r.profileSha256,
                                 write.entryUuids.value(i),
                                 yesNo(write.simulated),
                                 r.checkUuid,
                                 r.operatorName,
                                 r.workOrder,
                                 r.reason};
        // The break goes before the row, so rows can follow the header or an earlier piece
        // directly, and the text does not end with a break after the last row.
        csv += lineEnd == CsvLineEnd::crlf ? "\r\n" : "\n";
        bool first = true;
        for (const QString& cell : cells) {
            if (!first) {
                csv += ',';
            }
            first = false;
            // A board's name or a host name could start with "=": every cell is made inert.
            appendCsvCell(csv, cell);
        }
    }
}

// Builds the whole text in memory; saveHistoryCsv uses the same header and row functions piece by
// piece.
QByteArray historyCsv(const QList<StoredWrite>& writes, CsvLineEnd lineEnd) {
    QByteArray csv = historyCsvHeader();
    for (const StoredWrite& write : writes) {
        appendHistoryCsvRows(csv, write, lineEnd);
    }
    return csv;
}

QJsonArray historyJson(const QList<StoredWrite>& writes) {
    QJsonArray entries;
    for (const StoredWrite& write : writes) {
        const WriteRecord& r = write.record;
        for (qsizetype i = 0; i < r.fields.size(); ++i) {
            const FieldWrite& f = r.fields.at(i);
            // The order written here has no effect, since QJsonObject sorts its keys.
            // HistoryJsonArray::append writes the same keys by hand, so a key added or renamed
            // here must change there too.
            entries.append(QJsonObject{
                {QStringLiteral("uuid"), write.entryUuids.value(i)},
                {QStringLiteral("writeUuid"), write.uuid},
                {QStringLiteral("time"), r.time.toUTC().toString(Qt::ISODateWithMs)},
                {QStringLiteral("station"), r.station},
                {QStringLiteral("user"), r.user},
                {QStringLiteral("tool"), r.tool},
                {QStringLiteral("toolVersion"), r.toolVersion},
                {QStringLiteral("serialNumber"), r.board.serialNumber},
                {QStringLiteral("hardwareVersion"), r.board.hardwareVersion},
                {QStringLiteral("firmwareVersion"), r.board.firmwareVersion},
                {QStringLiteral("field"), fieldJsonKey(f.field)},
                {QStringLiteral("before"), textsJson(f.before)},
                {QStringLiteral("checkUuid"), r.checkUuid},
                {QStringLiteral("operator"), r.operatorName},
                {QStringLiteral("workOrder"), r.workOrder},
                {QStringLiteral("reason"), r.reason},
                {QStringLiteral("sent"), textsJson(f.sent)},
                {QStringLiteral("notSent"), f.notSent},
                {QStringLiteral("acknowledged"), f.acknowledged},
                {QStringLiteral("readBack"), f.readBack ? textsJson(*f.readBack) : QJsonValue()},
                {QStringLiteral("verified"), f.verified},
                {QStringLiteral("profileName"), r.profileName},
                {QStringLiteral("profileSha256"), r.profileSha256},
                {QStringLiteral("waitingForServer"), write.waiting},
                {QStringLiteral("simulated"), write.simulated},
            });
        }
    }
    return entries;
}

// The bracket is not indented, so it can follow a key on the same line.
void HistoryJsonArray::open(QByteArray& json) const { json += "[\n"; }

void HistoryJsonArray::append(QByteArray& json, const StoredWrite& write) {
    const WriteRecord& r = write.record;
    const QString time = isoTime(r.time, true);
    // Entries sit one level inside the array's own depth.
    const int depth = depth_ + 1;
    for (qsizetype i = 0; i < r.fields.size(); ++i) {
        const FieldWrite& f = r.fields.at(i);
        // The comma goes before an entry, not after it, as no call knows whether another write
        // will come. `empty_` lasts between calls, so the first entry of a later write is
        // separated from the last one of the write before.
        json += empty_ ? "" : ",\n";
        empty_ = false;
        appendIndent(json, depth);
        // Lives for one turn of the loop: its destructor closes the object before the next turn
        // writes a comma.
        JsonMembers entry(json, depth);
        // The builder does not sort, so these calls must stay in alphabetical order of their keys
        // to match the QJsonObject that historyJson builds.
        entry.flag("acknowledged", f.acknowledged);
        entry.texts("before", f.before);
        entry.text("checkUuid", r.checkUuid);
        appendJsonString(entry.key("field"), fieldJsonKey(f.field));
        entry.text("firmwareVersion", r.board.firmwareVersion);
        entry.text("hardwareVersion", r.board.hardwareVersion);
        entry.flag("notSent", f.notSent);
        entry.text("operator", r.operatorName);
        entry.text("profileName", r.profileName);
        entry.text("profileSha256", r.profileSha256);
        if (f.readBack) {
            entry.texts("readBack", *f.readBack);
        } else {
            // The key is kept with a null, as in historyJson, so each entry has the same set of
            // keys.
            entry.key("readBack") += "null";
        }
        entry.text("reason", r.reason);
        entry.texts("sent", f.sent);
        entry.text("serialNumber", r.board.serialNumber);
        entry.flag("simulated", write.simulated);
        entry.text("station", r.station);
        entry.text("time", time);
        entry.text("tool", r.tool);
        entry.text("toolVersion", r.toolVersion);
        entry.text("user", r.user);
        entry.text("uuid", write.entryUuids.value(i));
        entry.flag("verified", f.verified);
        entry.flag("waitingForServer", write.waiting);
        entry.text("workOrder", r.workOrder);
        entry.text("writeUuid", write.uuid);
    }
}

void HistoryJsonArray::close(QByteArray& json) const {
    // The last entry ends without a line break, so it is added here. With no entries, open's break
    // is enough: at depth 0 the result is "[", a line break and "]". `empty_` is not reset, so
    // each array needs an object of its own.
    json += empty_ ? "" : "\n";
    appendIndent(json, depth_);
    json += ']';
}

}  // namespace qlx::history
