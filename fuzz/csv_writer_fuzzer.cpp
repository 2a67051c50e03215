// CSV writer: whatever table it is given, its text read back by an RFC 4180 reader gives the
// same table (each row's name cell made inert against spreadsheet formulas), only fields that need
// it are quoted, a recording row always parses back to the same four fields, and the chosen save
// path gets ".csv" once.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <optional>

#include "csv_export.h"
#include "fuzz_support.h"

namespace {

using qlx::CsvTable;

bool needsQuotes(const QString& field) {
    return field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
           field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n')) ||
           field.contains(QLatin1Char('\t'));
}

// A strict RFC 4180 reader: CR LF between records, none after the last; quoted fields may hold
// anything with inner quotes doubled. Returns nullopt on text that breaks the format, or when a
// field is quoted without needing it.
std::optional<CsvTable> readCsv(const QString& text) {
    CsvTable table;
    if (text.isEmpty()) {
        return table;
    }
    QStringList row;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        QString field;
        if (i < n && text[i] == QLatin1Char('"')) {
            ++i;
            while (true) {
                if (i >= n) {
                    return std::nullopt;  // unterminated quote
                }
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            if (!needsQuotes(field)) {
                return std::nullopt;
            }
        } else {
            while (i < n && text[i] != QLatin1Char(',') && text[i] != QLatin1Char('\r') &&
                   text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('"')) {
                field += text[i++];
            }
        }
        row.append(field);
        if (i >= n) {
            table.append(row);
            return table;
        }
        if (text[i] == QLatin1Char(',')) {
            ++i;
            continue;
        }
        if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) {
            table.append(row);
            row.clear();
            i += 2;
            continue;
        }
        return std::nullopt;  // a stray quote, CR or LF outside quotes
    }
}

QString tableText(const CsvTable& table) {
    QStringList rows;
    for (const QStringList& row : table) {
        rows.append(QStringLiteral("[") + row.join(QStringLiteral("|")) + QStringLiteral("]"));
    }
    return rows.join(QString());
}

CsvTable randomTable(FuzzedDataProvider& input) {
    static const char* const kPieces[] = {",",
                                          "\"",
                                          "\r",
                                          "\n",
                                          "\r\n",
                                          "\"\"",
                                          " ",
                                          "Erro Sensor",
                                          "25.4",
                                          "14:30:5",
                                          "Registro_Gráfico",
                                          "ação"};
    CsvTable table;
    const int rows = input.ConsumeIntegralInRange(0, 8);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        const int columns = input.ConsumeIntegralInRange(1, 5);
        for (int c = 0; c < columns; ++c) {
            QString field;
            const int pieces = input.ConsumeIntegralInRange(0, 4);
            for (int p = 0; p < pieces; ++p) {
                if (input.ConsumeBool()) {
                    field += QString::fromUtf8(input.PickValueInArray(kPieces));
                } else {
                    const std::string bytes = input.ConsumeRandomLengthString(12);
                    field += QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
                }
            }
            row.append(field);
        }
        table.append(row);
    }
    return table;
}

// The table a spreadsheet reads from the text: each row's name cell made inert.
CsvTable asWritten(CsvTable table) {
    for (QStringList& row : table) {
        if (!row.isEmpty()) {
            row.front() = qlx::inertCell(row.front());
        }
    }
    return table;
}

void checkTable(const CsvTable& table) {
    const QByteArray bytes = qlx::csvText(table);
    // No byte-order mark is added (a name may itself start with U+FEFF).
    const bool dataStartsWithMark = !table.isEmpty() && !table.front().isEmpty() &&
                                    table.front().front().startsWith(QChar(0xFEFF));
    FUZZ_CHECK(dataStartsWithMark || !bytes.startsWith("\xEF\xBB\xBF"),
               QStringLiteral("byte-order mark"));
    // Keep a leading U+FEFF of the data as a character rather than dropping it as a mark.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = utf8.decode(bytes);
    FUZZ_CHECK(text.toUtf8() == bytes, QStringLiteral("not UTF-8: ") + tableText(table));

    // One row holding one empty field writes nothing at all, like an empty table.
    const bool writesNothing =
        table.size() == 1 && table.front().size() == 1 && table.front().front().isEmpty();
    const CsvTable expected = writesNothing ? CsvTable{} : asWritten(table);
    const std::optional<CsvTable> readBack = readCsv(text);
    FUZZ_CHECK(readBack.has_value(), QStringLiteral("unreadable text for ") + tableText(table) +
                                         QStringLiteral(": ") + text);
    FUZZ_CHECK(*readBack == expected, QStringLiteral("read back ") + tableText(*readBack) +
                                          QStringLiteral(" from ") + tableText(table));
}

// A recording as the polling writes it: the header and one row of four fields (name, time,
// indication, retransmission), whatever the name and the texts hold.
void checkRecordingRow(FuzzedDataProvider& input) {
    const auto someText = [&input] {
        const std::string bytes = input.ConsumeRandomLengthString(30);
        return input.ConsumeBool()
                   ? QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()))
                   : QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    };
    const QStringList row{someText(), someText(), someText(), someText()};
    const CsvTable table{qlx::csvHeaderRow(), row};
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const std::optional<CsvTable> readBack = readCsv(utf8.decode(qlx::csvText(table)));
    FUZZ_CHECK(readBack && readBack->size() == 2 && readBack->at(0) == qlx::csvHeaderRow() &&
                   readBack->at(1) == asWritten({row}).front(),
               QStringLiteral("row ") + tableText({row}) + QStringLiteral(" read back as ") +
                   (readBack ? tableText(*readBack) : QStringLiteral("nothing")));
}

void checkPath(FuzzedDataProvider& input) {
    const std::string bytes = input.ConsumeRandomLengthString(40);
    QString chosen = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (input.ConsumeBool()) {
        chosen += QString::fromLatin1(input.PickValueInArray({".csv", ".CSV", ".csv ", "csv"}));
    }
    const QString path = qlx::csvPathFor(chosen);
    const QString expected = chosen.endsWith(QStringLiteral(".csv"), Qt::CaseSensitive)
                                 ? chosen
                                 : chosen + QStringLiteral(".csv");
    FUZZ_CHECK(path == expected, chosen + QStringLiteral(" became ") + path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    qlx::fuzz::silenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    checkPath(input);
    checkRecordingRow(input);
    checkTable(randomTable(input));
    return 0;
}
