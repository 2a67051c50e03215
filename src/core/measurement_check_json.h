// Declares the measurement check as one JSON object: what the history stores, `check --json`
// prints and the server receives.
#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "measurement_check.h"

namespace qlx {

// Times as UTC ISO 8601 with milliseconds; numbers as JSON numbers; absent optionals left out.
QJsonObject checkJson(const MeasurementCheck& check);
// The check back from checkJson's object; nullopt with a Portuguese `error` on anything else.
std::optional<MeasurementCheck> checkFromJson(const QJsonObject& object, QString& error);

}  // namespace qlx
