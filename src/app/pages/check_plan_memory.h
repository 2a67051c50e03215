// Remembers the plan and reference of the last measurement check the window started, in the
// tool's settings file, so the next check of the day starts from them.
#pragma once

#include <QString>

#include "measurement_check.h"

namespace qlx::ui {

struct RememberedPlan {
    CheckPlan plan;
    ReferenceInstrument reference;  // never remembered as used expired
};

// The plan and reference kept in the settings file at `settingsPath`, each value that is not
// there or not readable left at its default.
RememberedPlan rememberedPlan(const QString& settingsPath);

// Keeps `plan` and `reference` in the settings file at `settingsPath`, beside its other groups.
void rememberPlan(const QString& settingsPath, const CheckPlan& plan,
                  const ReferenceInstrument& reference);

}  // namespace qlx::ui
