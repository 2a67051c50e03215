// Reads who works and for which work order from the command line and its environment.
#include "on_duty_options.h"

namespace qlx::cli {

namespace {

QString firstGiven(const QString& option, const QString& environment) {
    const QString given = option.trimmed();
    return given.isEmpty() ? environment.trimmed() : given;
}

}  // namespace

OnDutyNames onDutyOf(const Invocation& invocation, const Environment& environment) {
    return {firstGiven(invocation.value(QStringLiteral("operator")), environment.operatorName),
            firstGiven(invocation.value(QStringLiteral("work-order")), environment.workOrder)};
}

}  // namespace qlx::cli
