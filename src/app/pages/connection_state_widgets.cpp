// The connection flow: the start-up attempt and the attempts of the connection pages' buttons.
#include "connection_state_widgets.h"

#include "busy_cursor.h"
#include "chart_series.h"
#include "connection_attempt.h"
#include "device_config_state.h"
#include "global_variables.h"
#include "live_sample.h"
#include "pending_edits.h"

namespace qlx::ui {

namespace {

// One connection attempt on the link's thread, its configuration applied on this thread; `done`
// gets its outcome unless `context` is gone. The busy pointer shows until it ends. Edits that
// were not sent before the link was lost stay for the same board and are dropped, with a word on
// the next configuration page, for another. In bench mode a board silent at the first command
// is let go there.
void requestAttempt(const AppServicesPtr& services, QObject* context, int waitBeforeOpenMs,
                    std::function<void(const ConnectionAttempt&)> done,
                    std::function<void(const ConnectionProgress&)> progress) {
    services->link->request(
        context,
        [waitBeforeOpenMs, giveUp = services->giveUpOnSilentBoards](LinkJob& job) {
            return wire::attemptConnection(job, waitBeforeOpenMs, giveUp);
        },
        [busy = std::make_shared<BusyCursor>(), weak = std::weak_ptr<AppServices>(services),
         done = std::move(done)](const ConnectionAttempt& attempt) {
            if (const AppServicesPtr shared = weak.lock()) {
                shared->lastRead = attempt.read;
            }
            if (attempt.read) {
                const PendingEdits pending = state::pendingEdits(deviceState());
                if (state::applyConfigRead(*attempt.read) &&
                    state::restorePendingEdits(deviceState(), pending) ==
                        PendingEditsOutcome::dropped) {
                    if (const AppServicesPtr shared = weak.lock()) {
                        shared->pendingEditsDropped = true;
                    }
                }
            }
            done(attempt);
        },
        [progress = std::move(progress)](int packed) {
            if (progress) {
                progress(unpackConnectionProgress(packed));
            }
        });
}

}  // namespace

void connect(const AppServicesPtr& services, QObject* context, std::function<void(bool)> completed,
             std::function<void(const ConnectionProgress&)> progress) {
    const std::weak_ptr<AppServices> weak = services;
    requestAttempt(
        services, context, services->timings.firstConnectionWaitMs,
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
                  std::function<void(ConnectionOutcome)> done,
                  std::function<void(const ConnectionProgress&)> progress) {
    const std::weak_ptr<AppServices> weak = services;
    requestAttempt(
        services, caller, 0,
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
                state::forgetLiveValues();
            }
            done(attempt.outcome);
        },
        std::move(progress));
}

}  // namespace qlx::ui
