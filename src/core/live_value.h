#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qlx {

inline const QString kErroSensor = QStringLiteral("Erro Sensor");
inline const QString kForaDaFaixa = QStringLiteral("Fora da faixa");

// Indication text and retransmission text of one live-value reply's data.
QStringList updateValuesFromStringReceived(const QString& data);

// HH:MM:SS from `earlier` to `later` (hours above 99 take more digits; negative parts keep their
// sign, e.g. "00:00:-5").
QString calcTimeDifference(const QDateTime& later, const QDateTime& earlier);

// Time of a recorded sample: hour:minute:second without leading zeros (9:5:7).
QString sampleTimeText(const QTime& time);

}  // namespace qlx
