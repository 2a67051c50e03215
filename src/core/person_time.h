// Declares how a moment is shown to a person: in the local time zone, with the date and the
// offset from UTC, so that a time read in the window, a report or the command line's text says
// which day and zone it belongs to. Stored data, JSON and the history's CSV keep UTC.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace qlx {

// `time` in `zone` as "yyyy-MM-dd HH:mm:ss UTC±hh:mm", e.g. "2026-03-02 06:30:15 UTC-03:00" for
// 09:30:15 UTC in São Paulo; a zone on UTC shows "UTC+00:00". The sign is an ASCII hyphen-minus,
// so that a terminal of any encoding and a search by hand read it. An invalid time gives "".
[[nodiscard]] QString personTime(const QDateTime& time, const QTimeZone& zone);

// The same in this computer's time zone (the TZ variable included).
[[nodiscard]] QString personTime(const QDateTime& time);

}  // namespace qlx
