// Saves the history's CSV file as its rows are read.
#include "history_export.h"

#include "checked_save.h"
#include "history_rows.h"

namespace qlx::history {

namespace {

// How much of the file gathers before it is written.
constexpr qsizetype kFilePiece = qsizetype{256} * 1024;

}  // namespace

QString saveHistoryCsv(History& history, HistoryFilter filter, const QString& path) {
    StreamingSave file(path);
    const auto notSaved = [&file, &path] {
        return file.failure() ? file.failure()->reason()
                              : QStringLiteral("o arquivo %1 não pôde ser gravado").arg(path);
    };
    if (!file.open()) {
        return notSaved();
    }
    QByteArray piece = historyCsvHeader();
    filter.configurations = false;  // the rows show neither
    bool written = true;
    const QString problem = history.forEachWrite(filter, [&](const StoredWrite& write) {
        appendHistoryCsvRows(piece, write, CsvLineEnd::crlf);
        if (piece.size() >= kFilePiece) {
            written = file.append(piece);
            piece.resize(0);  // keeps its room for the next piece
        }
        return written;
    });
    if (!written || !file.append(piece)) {
        return notSaved();
    }
    if (!problem.isEmpty()) {
        return QStringLiteral("o histórico não pode ser lido: ") + problem;  // the file is left
    }
    return file.commit() ? QString() : notSaved();
}

}  // namespace qlx::history
