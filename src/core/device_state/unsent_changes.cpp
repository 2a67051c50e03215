// What keeps the configuration page's edits from going out, and the typed fields' limits.
#include "unsent_changes.h"

#include <QStringList>
#include <algorithm>

#include "board_limits.h"
#include "device_config_state.h"
#include "sensor_ranges.h"

namespace qlx::state {

QString shownLimit(double value, integer decimals) {
    // A negative count of decimals is raised to 0. The 'f' format writes a point and no thousands
    // separators whatever the locale, so the replacements below touch only the decimal point and
    // the sign: −210 with one decimal goes from "-210.0" to "−210,0".
    QString text = QString::number(value, 'f', static_cast<int>(std::max<integer>(decimals, 0)));
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    text.replace(QLatin1Char('-'), QChar(0x2212));
    return text;
}

namespace {

QString limitsText(double lowest, double highest, integer decimals, const QString& unit) {
    // The three texts go into one arg() call, which fills all places in a single pass. Chained
    // calls would search the text already put in, so a unit holding a "%" and a digit could be
    // taken for a place.
    return QStringLiteral("de %1 a %2 %3")
        .arg(shownLimit(lowest, decimals), shownLimit(highest, decimals), unit);
}

bool isValid(const DeviceState& state, BoardField field) {
    switch (field) {
        case BoardField::offset:
            return state.offsetValido;
        case BoardField::rangeMinimum:
            return state.faixaMinimaValida;
        case BoardField::rangeMaximum:
            return state.faixaMaximaValida;
        case BoardField::samplingTime:
            return state.tempoDeAmostragemValido;
        // Only the four typed fields have a validity flag. The menus and the name always count as
        // valid, so invalidFields never lists them.
        default:
            return true;
    }
}

}  // namespace

QString sensorLimitsText(integer inputIndex) {
    const SensorInfo sensor = sensorInfo(inputIndex);
    return limitsText(static_cast<double>(sensor.lowest), static_cast<double>(sensor.highest),
                      sensor.decimals, sensor.unit);
}

QString fieldLimitsText(const DeviceState& state, BoardField field) {
    // The edited type decides, not the one last read from the board, so the limits change as soon
    // as another sensor is chosen.
    const SensorInfo sensor = sensorInfo(state.tipoDeEntradaEditado);
    switch (field) {
        case BoardField::offset:
            // The offset has the same two bounds for every sensor; only the decimals and the unit
            // come from the edited one.
            return limitsText(kLowestOffset, kHighestOffset, sensor.decimals, sensor.unit);
        case BoardField::rangeMinimum:
        case BoardField::rangeMaximum:
            return sensorLimitsText(state.tipoDeEntradaEditado);
        case BoardField::samplingTime:
            return QStringLiteral("%1 a %2 s").arg(kLowestSamplingTime).arg(kHighestSamplingTime);
        default:
            return {};
    }
}

QList<BoardField> invalidFields(const DeviceState& state) {
    QList<BoardField> invalid;
    // Walking kAllBoardFields fixes the order of the result, and unsentChangesLine lists its
    // corrections in that same order.
    for (const BoardField field : kAllBoardFields) {
        if (!isValid(state, field)) {
            invalid.append(field);
        }
    }
    return invalid;
}

QString unsentChangesLine(const DeviceState& state) {
    const QList<BoardField> invalid = invalidFields(state);
    // Edits that differ from the board are not reported by themselves: with every typed field
    // valid there is nothing to correct, and the line stays empty.
    if (invalid.isEmpty()) {
        return {};
    }
    QStringList unsent;
    for (const BoardField field : differingFields(state)) {
        // A field that both differs and is invalid is named once, among the corrections with its
        // limits, and not among the unsent edits.
        if (!invalid.contains(field)) {
            unsent.append(fieldLabel(field));
        }
    }
    QStringList corrections;
    for (const BoardField field : invalid) {
        // A whole number of seconds reads best as a span; a real's limits after its name.
        const QString limits = fieldLimitsText(state, field);
        corrections.append(field == BoardField::samplingTime
                               ? QStringLiteral("%1 (%2)").arg(fieldLabel(field), limits)
                               : QStringLiteral("%1: %2").arg(fieldLabel(field), limits));
    }
    QString line;
    // The first sentence appears only when valid edits are held back. If the offset is the one
    // field changed and it is invalid, the line starts directly at "Corrija: ". The corrections
    // are never empty here, because of the early return above.
    if (!unsent.isEmpty()) {
        line = QStringLiteral("Não enviado: ") + unsent.join(QStringLiteral(", ")) +
               QStringLiteral(". ");
    }
    return line + QStringLiteral("Corrija: ") + corrections.join(QStringLiteral("; "));
}

}  // namespace qlx::state
