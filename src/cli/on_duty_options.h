// Declares who works and for which work order, as the command line and its environment say.
#pragma once

#include <QString>

#include "arguments.h"
#include "environment.h"

namespace qlx::cli {

inline constexpr char kOperatorEnvironmentVariable[] = "QLX4200_OPERATOR";
inline constexpr char kWorkOrderEnvironmentVariable[] = "QLX4200_WORK_ORDER";

// The operator and the work order of a run; empty: not given ("não informado").
struct OnDutyNames {
    QString operatorName;
    QString workOrder;
};

// --operator and --work-order, each in place of its environment variable; an empty or blank
// option leaves the variable's value, as --history leaves QLX4200_HISTORY's.
OnDutyNames onDutyOf(const Invocation& invocation, const Environment& environment);

}  // namespace qlx::cli
