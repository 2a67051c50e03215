/*
 * Turns the start-up configuration into the services the pages share, filling unset entries with
 * defaults such as the file dialog. makeAppServices gets its recording guard from
 * recordingGuardFor, which can also be called by itself.
 */
#include "app_services.h"

#include "question_box.h"
#include "recording_guard.h"
#include "save_record.h"

namespace qlx::ui {

AppServicesPtr makeAppServices(const AppConfig& config) {
    auto services = std::make_shared<AppServices>();
    services->serialManagement =
        std::make_shared<SerialManagement>(config.backend, config.replyTimeoutMs);
    services->timings = config.timings;
    services->choosePath =
        config.choosePath ? config.choosePath : SavePathChooser(fileDialogPathChooser);
    services->beforeTick = config.beforeTick;
    services->recordingGuard = recordingGuardFor(config);
    return services;
}

std::shared_ptr<RecordingGuard> recordingGuardFor(const AppConfig& config) {
    // A supplied guard is shared as it is, and the journal folder, path chooser and asker are then
    // ignored.
    if (config.recordingGuard) {
        return config.recordingGuard;
    }
    // Each call reaching this point creates a separate guard.
    return std::make_shared<RecordingGuard>(
        config.journalFolder.isEmpty() ? RecordingGuard::defaultJournalFolder()
                                       : config.journalFolder,
        config.choosePath ? config.choosePath : SavePathChooser(fileDialogPathChooser),
        config.ask ? config.ask : QuestionAsker(messageBoxAsker));
}

}  // namespace qlx::ui
