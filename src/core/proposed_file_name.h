// Declares the names the file dialogs propose: the board's serial number and the local date (and
// time) in them, so that one board's files sort together and a second report is a new file.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace qlx {

// `text` as a part of a file name: "/", "\", the characters Windows refuses (: * ? " < > |) and
// every control or bidirectional control character become "_"; leading and trailing dots and
// spaces are dropped. An empty result stands as "sem_serie".
[[nodiscard]] QString fileNamePart(const QString& text);

// "Historico_<serial>_<yyyyMMdd>.csv", the date `now` in `zone`.
[[nodiscard]] QString historyExportName(const QString& serial, const QDateTime& now,
                                        const QTimeZone& zone);

// "Relatorio_<serial>_<yyyyMMdd-HHmmss>.pdf", the time `now` in `zone`.
[[nodiscard]] QString reportFileName(const QString& serial, const QDateTime& now,
                                     const QTimeZone& zone);

// "Certificado_<serial>_<yyyyMMdd-HHmmss>.pdf", the time `at` in `zone`.
[[nodiscard]] QString certificateFileName(const QString& serialNumber, const QDateTime& at,
                                          const QTimeZone& zone);
// The same in this computer's time zone.
[[nodiscard]] QString certificateFileName(const QString& serialNumber, const QDateTime& at);

}  // namespace qlx
