// Reads a journal's rows back: whole sample rows up to a cut last row or the first damage.
#include "journal_reader.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace qlx {

namespace {

const QString kAsideSuffix = QStringLiteral(".ilegivel");
constexpr qsizetype kColumns = 4;

// How one record of a journal ended.
enum class RecordEnd {
    lineEnd,     // CR LF, a lone CR or a lone LF
    endOfBytes,  // the bytes ran out first: the record was being written
    broken,      // something a journal never holds; `error` says what
};

struct Record {
    QList<QByteArray> fields;
    RecordEnd end = RecordEnd::endOfBytes;
    qsizetype next = 0;    // where the next record starts
    bool loneCr = false;   // the line end was a CR without LF
    bool crAtEnd = false;  // the bytes ran out right after a CR
    QString error;
};

// Reads one record of fields as csvText writes them, from `from` on. CR LF is the journal's own
// line end; a lone CR or a lone LF (a file that went through another tool) ends a line too.
Record parseRecord(const QByteArray& bytes, qsizetype from) {
    Record record;
    const qsizetype size = bytes.size();
    qsizetype i = from;
    auto broken = [&](const char* what) {
        record.end = RecordEnd::broken;
        record.error = QString::fromLatin1(what) + QStringLiteral(" at byte ") + QString::number(i);
        return record;
    };
    for (;;) {
        QByteArray field;
        if (i < size && bytes[i] == '"') {
            ++i;
            bool closed = false;
            while (i < size) {
                if (bytes[i] != '"') {
                    field.append(bytes[i++]);
                } else if (i + 1 < size && bytes[i + 1] == '"') {
                    field.append('"');
                    i += 2;
                } else {
                    ++i;
                    closed = true;
                    break;
                }
            }
            if (!closed) {
                record.fields.append(field);
                return record;  // cut inside the field
            }
        } else {
            while (i < size && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n') {
                if (bytes[i] == '"') {
                    return broken("unquoted quote");
                }
                field.append(bytes[i++]);
            }
        }
        record.fields.append(field);
        if (i == size) {
            return record;
        }
        const char after = bytes[i];
        if (after == ',') {
            ++i;
            continue;
        }
        if (after == '\n') {
            record.end = RecordEnd::lineEnd;
            record.next = i + 1;
            return record;
        }
        if (after != '\r') {
            return broken("text after a closing quote");
        }
        if (i + 1 == size) {
            record.crAtEnd = true;  // CR LF cut between the two, or a lone CR: the caller knows
            return record;
        }
        record.end = RecordEnd::lineEnd;
        record.loneCr = bytes[i + 1] != '\n';
        record.next = record.loneCr ? i + 1 : i + 2;
        return record;
    }
}

// Why `record` is not a sample row, or an empty text when it is one.
QString rowProblem(const Record& record) {
    if (record.fields.size() != kColumns) {
        return QStringLiteral("has ") + QString::number(record.fields.size()) +
               QStringLiteral(" fields");
    }
    for (const QByteArray& field : record.fields) {
        if (field.contains('\0')) {
            return QStringLiteral("holds a zero byte");
        }
        if (!QByteArrayView(field).isValidUtf8()) {
            return QStringLiteral("is not UTF-8");
        }
    }
    return {};
}

// Whether `record`, which the bytes cut off, is the start of a sample row: the one being
// written when the program stopped.
bool isCutRow(const Record& record) {
    if (record.fields.size() > kColumns) {
        return false;
    }
    for (qsizetype f = 0; f < record.fields.size(); ++f) {
        QByteArray field = record.fields[f];
        if (field.contains('\0')) {
            return false;
        }
        // The last field may end inside a letter of two to four bytes.
        const bool last = f + 1 == record.fields.size();
        for (int cut = 0;
             last && cut < 3 && !field.isEmpty() && !QByteArrayView(field).isValidUtf8(); ++cut) {
            if ((static_cast<unsigned char>(field.back()) & 0x80U) == 0) {
                break;
            }
            field.chop(1);
        }
        if (!QByteArrayView(field).isValidUtf8()) {
            return false;
        }
    }
    return true;
}

// Lines from `from` to the end: CR LF, a lone CR and a lone LF each end one, and text after
// the last line end is one more.
qsizetype linesFrom(const QByteArray& bytes, qsizetype from) {
    qsizetype lines = 0;
    qsizetype i = from;
    bool open = false;
    while (i < bytes.size()) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            ++lines;
            open = false;
            i += bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
        } else {
            open = true;
            ++i;
        }
    }
    return lines + (open ? 1 : 0);
}

QStringList rowTexts(const Record& record) {
    QStringList row;
    for (const QByteArray& field : record.fields) {
        row.append(QString::fromUtf8(field));
    }
    return row;
}

}  // namespace

QByteArray journalLine(const QStringList& row) { return csvRow(row).toUtf8() + "\r\n"; }

JournalReading readRecordingJournal(const QByteArray& bytes) {
    JournalReading reading;
    auto unreadable = [&](const QString& problem) {
        reading.status = JournalReading::Status::unreadable;
        reading.problem = problem;
        reading.table.clear();
        reading.damagedLines = 0;
        reading.cutRow = false;
        return reading;
    };
    std::optional<bool> loneCrLineEnds;  // from the header's line end
    qsizetype at = 0;
    qsizetype line = 1;
    while (at < bytes.size()) {
        Record record = parseRecord(bytes, at);
        const bool header = line == 1;
        // A CR at the very end ends the row only in a file whose lines end with a lone CR.
        if (record.crAtEnd && loneCrLineEnds.value_or(false)) {
            record.end = RecordEnd::lineEnd;
            record.next = bytes.size();
        }
        if (record.end == RecordEnd::endOfBytes) {
            if (header) {
                // Cut before the header was whole: nothing was recorded. Anything else is not ours.
                if (!journalLine(csvHeaderRow()).startsWith(bytes)) {
                    return unreadable(QStringLiteral("no header"));
                }
                return reading;
            }
            if (isCutRow(record)) {
                reading.cutRow = true;
                break;
            }
            record.end = RecordEnd::broken;
            record.error = QStringLiteral("line ") + QString::number(line) +
                           QStringLiteral(" is cut and ") + rowProblem(record);
        }
        if (record.end == RecordEnd::lineEnd) {
            const QString problem = rowProblem(record);
            if (!problem.isEmpty()) {
                record.end = RecordEnd::broken;
                record.error =
                    QStringLiteral("line ") + QString::number(line) + QStringLiteral(" ") + problem;
            }
        }
        if (record.end == RecordEnd::broken) {
            if (header) {
                return unreadable(QStringLiteral("no header (") + record.error +
                                  QStringLiteral(")"));
            }
            reading.damagedLines = linesFrom(bytes, at);
            reading.problem = record.error;
            break;
        }
        const QStringList row = rowTexts(record);
        if (header) {
            if (row != csvHeaderRow()) {
                return unreadable(QStringLiteral("no header"));
            }
            loneCrLineEnds = record.loneCr;
        }
        reading.table.append(row);
        at = record.next;
        ++line;
    }
    if (reading.table.size() > 1) {
        reading.status = JournalReading::Status::rows;
    } else if (reading.damagedLines > 0) {
        // The header, then nothing that can be read: kept aside whole, never deleted.
        return unreadable(reading.problem);
    }
    return reading;
}

JournalReading readRecordingJournalFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        JournalReading reading;
        reading.status = JournalReading::Status::unreadable;
        reading.problem = file.errorString();
        return reading;
    }
    return readRecordingJournal(file.readAll());
}

QString keepJournalAside(const QString& path) {
    for (int n = 1; n < 100; ++n) {
        QString aside =
            path + kAsideSuffix + (n > 1 ? QStringLiteral("-") + QString::number(n) : QString());
        if (!QFileInfo::exists(aside) && QFile::rename(path, aside)) {
            return aside;
        }
    }
    return {};
}

}  // namespace qlx
