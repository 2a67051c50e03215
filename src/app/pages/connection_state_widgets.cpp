// The connection flow: the start-up attempt and the attempts of the connection pages' buttons.
#include "connection_state_widgets.h"

#include "busy_cursor.h"
#include "chart_series.h"
#include "connection_attempt.h"
#include "device_config_state.h"
#include "global_variables.h"

namespace qlx::ui {

namespace {

// One connection attempt on the link's thread, its configuration applied on this thread; `done`
// gets its outcome unless `context` is gone. The busy pointer shows until it ends.
void requestAttempt(SerialLink& link, QObject* context, int waitBeforeOpenMs,
                    std::function<void(const ConnectionAttempt&)> done,
                    std::function<void(int)> progress) {
    link.request(
        context,
        [waitBeforeOpenMs](LinkJob& job) { return wire::attemptConnection(job, waitBeforeOpenMs); },
        [busy = std::make_shared<BusyCursor>(),
         done = std::move(done)](const ConnectionAttempt& attempt) {
            if (attempt.read) {
                state::applyConfigRead(*attempt.read);
            }
            done(attempt);
        },
        std::move(progress));
}

}  // namespace

void connect(const AppServicesPtr& services, QObject* context, std::function<void(bool)> completed,
             std::function<void(int)> progress) {
    const std::weak_ptr<AppServices> weak = services;
    requestAttempt(
        *services->link, context, services->timings.firstConnectionWaitMs,
        [weak, completed = std::move(completed)](const ConnectionAttempt& attempt) {
            if (const AppServicesPtr shared = weak.lock(); shared && !attempt.port.isEmpty()) {
                shared->lastAttemptedPort = attempt.port;
            }
            deviceState().estadoDaConexao = estadoDaConexaoFor(attempt.outcome);
            completed(true);
        },
        std::move(progress));
}

void onPressedFCN(QObject* caller, const AppServicesPtr& services,
                  std::function<void(ConnectionOutcome)> done, std::function<void(int)> progress) {
    const std::weak_ptr<AppServices> weak = services;
    requestAttempt(
        *services->link, caller, 0,
        [weak, done = std::move(done)](const ConnectionAttempt& attempt) {
            const AppServicesPtr shared = weak.lock();
            if (!shared) {
                return;
            }
            if (!attempt.port.isEmpty()) {
                shared->lastAttemptedPort = attempt.port;
            }
            if (attempt.outcome == ConnectionOutcome::connected) {
                cleanChartSpots();
            }
            done(attempt.outcome);
        },
        std::move(progress));
}

}  // namespace qlx::ui
