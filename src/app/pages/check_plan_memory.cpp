// Keeps the last check plan in the "check" group of the tool's settings file.
#include "check_plan_memory.h"

#include <QSettings>
#include <QStringList>

namespace qlx::ui {

namespace {

// Writes a check plan and its reference to an INI file and reads them back, each value under its
// own key with a shared prefix. Reading starts from default-built structures, so a missing number,
// point list or date does not spoil the rest. Numbers leave through text() and come back through
// number(), which must keep agreeing on the format. An empty path turns both directions off.
const QString kGroup = QStringLiteral("check/");

QString key(const char* name) { return kGroup + QLatin1String(name); }

// A number kept as text, so the file reads the same whatever the locale; nullopt when it is
// not one.
std::optional<double> number(const QSettings& settings, const char* name) {
    bool ok = false;
    const double value = settings.value(key(name)).toString().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Twelve significant digits keep 0.1 as "0.1" rather than its long binary tail; a value with more
// digits comes back rounded.
QString text(double value) { return QString::number(value, 'g', 12); }

}  // namespace

RememberedPlan rememberedPlan(const QString& settingsPath) {
    RememberedPlan remembered;
    if (settingsPath.isEmpty()) {
        return remembered;
    }
    const QSettings settings(settingsPath, QSettings::IniFormat);
    CheckPlan& plan = remembered.plan;
    const QString pointUnit = settings.value(key("pointUnit")).toString();
    // Only this word changes the unit; a missing key or any other text keeps the default.
    if (pointUnit == QLatin1String("indication")) {
        plan.pointUnit = PointUnit::indication;
    }
    QList<double> points;
    // Empty parts are skipped, so "0;50;" gives two points.
    for (const QString& point :
         settings.value(key("points")).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double value = point.toDouble(&ok);
        // One bad entry drops the whole list: "0;x;100" falls back to the default points instead
        // of checking at 0 and 100 alone.
        if (!ok) {
            points.clear();
            break;
        }
        points.append(value);
    }
    if (!points.isEmpty()) {
        plan.points = points;
    }
    if (settings.value(key("toleranceUnit")).toString() == QLatin1String("percentOfSpan")) {
        plan.tolerance.unit = ToleranceUnit::percentOfSpan;
    }
    plan.tolerance.minus = number(settings, "toleranceMinus").value_or(plan.tolerance.minus);
    plan.tolerance.plus = number(settings, "tolerancePlus").value_or(plan.tolerance.plus);
    plan.samplesPerPoint =
        static_cast<int>(number(settings, "samplesPerPoint").value_or(plan.samplesPerPoint));
    // No fallback here, unlike the values around it: a missing key means that no band was set,
    // which rememberPlan() expresses by removing the key.
    plan.stabilityBand = number(settings, "stabilityBand");
    plan.stabilityLimitSeconds = static_cast<int>(
        number(settings, "stabilityLimitSeconds").value_or(plan.stabilityLimitSeconds));

    ReferenceInstrument& reference = remembered.reference;
    reference.description = settings.value(key("referenceDescription")).toString();
    reference.identifier = settings.value(key("referenceIdentifier")).toString();
    const QDate due =
        QDate::fromString(settings.value(key("referenceDue")).toString(), Qt::ISODate);
    // An absent date is stored as an empty string, which does not parse, so the due date then
    // stays as it was built.
    if (due.isValid()) {
        reference.calibrationDue = due;
    }
    reference.uncertainty = settings.value(key("referenceUncertainty")).toString();
    return remembered;
}

void rememberPlan(const QString& settingsPath, const CheckPlan& plan,
                  const ReferenceInstrument& reference) {
    if (settingsPath.isEmpty()) {
        return;
    }
    // The changes reach the file at the latest when this object is destroyed, on return.
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.setValue(key("pointUnit"), plan.pointUnit == PointUnit::indication
                                            ? QStringLiteral("indication")
                                            : QStringLiteral("percentOfRange"));
    QStringList points;
    for (const double point : plan.points) {
        points.append(text(point));
    }
    settings.setValue(key("points"), points.join(QLatin1Char(';')));
    settings.setValue(key("toleranceUnit"), plan.tolerance.unit == ToleranceUnit::percentOfSpan
                                                ? QStringLiteral("percentOfSpan")
                                                : QStringLiteral("indication"));
    settings.setValue(key("toleranceMinus"), text(plan.tolerance.minus));
    settings.setValue(key("tolerancePlus"), text(plan.tolerance.plus));
    settings.setValue(key("samplesPerPoint"), QString::number(plan.samplesPerPoint));
    if (plan.stabilityBand) {
        settings.setValue(key("stabilityBand"), text(*plan.stabilityBand));
    } else {
        // Without the removal, a band kept from an earlier check would come back with a plan that
        // has none.
        settings.remove(key("stabilityBand"));
    }
    settings.setValue(key("stabilityLimitSeconds"), QString::number(plan.stabilityLimitSeconds));
    settings.setValue(key("referenceDescription"), reference.description);
    settings.setValue(key("referenceIdentifier"), reference.identifier);
    settings.setValue(key("referenceDue"), reference.calibrationDue
                                               ? reference.calibrationDue->toString(Qt::ISODate)
                                               : QString());
    settings.setValue(key("referenceUncertainty"), reference.uncertainty);
}

}  // namespace qlx::ui
