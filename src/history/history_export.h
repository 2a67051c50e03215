// Declares the history's CSV file as the desktop tool's "Exportar CSV…" saves it.
#pragma once

#include <QString>

#include "history.h"

namespace qlx::history {

// Saves the rows of the writes the filter takes as the CSV file `path` (historyCsv's text, CR LF
// between rows), read and written piece by piece, so a history of any size is never held whole;
// `path` is replaced only once every row is in. Empty when saved; otherwise why not, in
// Portuguese.
QString saveHistoryCsv(History& history, HistoryFilter filter, const QString& path);

}  // namespace qlx::history
