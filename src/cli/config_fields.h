// Declares the configuration fields a write can change and how they are shown.
#pragma once

#include <QList>
#include <QString>

namespace qlx::cli {

// The fields a write can change, in the order the desktop tool sends them.
enum class ConfigField { input, output, offset, rangeMin, rangeMax, errorSignal, name, rate };

// The fields whose edited value differs from the board's, compared as the configuration transfer
// compares them (a NaN real always differs), in sending order.
QList<ConfigField> differingFields();

// The option that sets the field ("input", "min", ...).
QString fieldLabel(ConfigField field);
// The board's value and the edited value, shown as the desktop tool shows them.
QString boardText(ConfigField field);
QString editedText(ConfigField field);

}  // namespace qlx::cli
