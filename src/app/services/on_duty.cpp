// Who works in this session and for which work order: asked, kept, handed to what is recorded.
#include "on_duty.h"

#include <memory>
#include <optional>
#include <utility>

#include "console.h"

namespace qlx::ui {

// Reads and updates the operator and work order kept in AppServices. askOnDuty proposes the
// current pair and writes an answer back, marking the session as asked; askOnDutyOnce goes through
// it only while that mark is unset, so after a cancelled question it asks again.
OnDuty onDutyOf(const AppServices& services) { return {services.operatorName, services.workOrder}; }

void askOnDuty(const AppServicesPtr& services, QWidget* parent, std::function<void(bool)> done) {
    services->askOperator(
        parent, onDutyOf(*services),
        [weak = std::weak_ptr<AppServices>(services),
         done = std::move(done)](const std::optional<OnDuty>& answer) {
            const AppServicesPtr kept = weak.lock();
            if (kept && answer) {
                kept->onDutyAsked = true;
                // Compared before the fields are overwritten. Confirming the same pair leaves the
                // revision as it is.
                const bool changed = onDutyOf(*kept) != *answer;
                kept->operatorName = answer->operatorName;
                kept->workOrder = answer->workOrder;
                if (changed) {
                    consoleLine(QStringLiteral("Operator and work order changed"));
                    kept->onDutyRevision.set(kept->onDutyRevision.value() + 1);
                }
            }
            if (done) {
                // Also false when the services were destroyed while the question was open.
                done(kept && answer);
            }
        });
}

void askOnDutyOnce(const AppServicesPtr& services, QWidget* parent,
                   std::function<void(bool)> done) {
    if (services->onDutyAsked) {
        done(true);
        return;
    }
    askOnDuty(services, parent, std::move(done));
}

}  // namespace qlx::ui
