// Declares the decoding of live-value replies and the time texts of a recording.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "sensor_ranges.h"

namespace qlx {

inline const QString kErroSensor = QStringLiteral("Erro Sensor");
inline const QString kForaDaFaixa = QStringLiteral("Fora da faixa");

// What decoding a live-value reply reads of the board's configuration.
struct LiveValueRules {
    integer decimals;       // casasDecimais
    OutputScaling scaling;  // range and output endpoints
    integer sensorLowest;   // faixaMinimaPossivelPLACA
    integer sensorHighest;  // faixaMaximaPossivelPLACA
};

// The rules of the board as the device state holds them.
LiveValueRules boardLiveValueRules();

// Indication text and retransmission text of one live-value reply's data under `rules`.
QStringList liveValueTexts(const QString& data, const LiveValueRules& rules);

// liveValueTexts under the board's rules.
QStringList updateValuesFromStringReceived(const QString& data);

// HH:MM:SS from `earlier` to `later` (hours above 99 take more digits; negative parts keep their
// sign, e.g. "00:00:-5").
QString calcTimeDifference(const QDateTime& later, const QDateTime& earlier);

// Time of a recorded sample: hour:minute:second without leading zeros (9:5:7).
QString sampleTimeText(const QTime& time);

}  // namespace qlx
