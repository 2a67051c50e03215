// What the pages share: the serial link, the waits, the dialogs and the recordings' keepers.
#include "app_services.h"

#include <QEvent>
#include <QWidget>

#include "chart_exports.h"
#include "dialog_parent.h"
#include "folder_dialog.h"
#include "history_location.h"
#include "history_service.h"
#include "leftover_recordings.h"
#include "list_question_box.h"
#include "question_box.h"
#include "record_save_step.h"
#include "recording_guard.h"
#include "save_record.h"

namespace qlx::ui {

// Builds the services that the pages share from one AppConfig, replacing empty dialog hooks with
// the real dialogs, so most callers need no null check. The recordings' keepers come from
// recordingsFor, which reads the same config and applies its own fallbacks, because it also works
// without an AppServices. stopLinkWhenClosed is separate: it ties a link to a window through an
// event filter, and the link is then stopped when that window is hidden.
AppServicesPtr makeAppServices(const AppConfig& config) {
    auto services = std::make_shared<AppServices>();
    services->link = std::make_unique<SerialLink>(config.backend, config.replyTimeoutMs,
                                                  config.timings.portScanMs);
    services->timings = config.timings;
    services->choosePath =
        config.choosePath ? config.choosePath : SavePathChooser(fileDialogPathChooser);
    services->beforeTick = config.beforeTick;
    services->diagnosticLogPath = config.diagnosticLogPath;
    services->recordings = recordingsFor(config);
    services->history = std::make_shared<HistoryService>(history::HistoryOptions{
        .databasePath = config.historyDatabasePath.isEmpty() ? history::defaultDatabasePath()
                                                             : config.historyDatabasePath,
        .serverUrl = config.historyServerUrl,
        .retry = std::chrono::seconds(30),
        .onSenderStatus = {},
        .simulatedBoard = config.simulatedBoard});
    services->chooseExportPath = config.chooseExportPath;
    // The export chooser is settled in three steps: its own hook, then choosePath, then the file
    // dialog. choosePath takes no SaveDialog, so the wrapper drops the title and proposed name. It
    // captures a copy of the hook because the closure outlives the config reference.
    if (!services->chooseExportPath && config.choosePath) {
        services->chooseExportPath = [given = config.choosePath](
                                         QWidget* parent, const SaveDialog& /*dialog*/,
                                         std::function<void(const QString&)> onChosen) {
            given(parent, std::move(onChosen));
        };
    }
    // This has to be settled before chooseSummaryPath is set below, which copies the result as its
    // own fallback.
    if (!services->chooseExportPath) {
        services->chooseExportPath = fileDialogPathChooserFor;
    }
    // Unlike the export, the report does not fall back to choosePath: a config that sets only
    // choosePath still gets the file dialog here.
    services->chooseReportPath = config.chooseReportPath
                                     ? config.chooseReportPath
                                     : DialogPathChooser(fileDialogPathChooserFor);
    // Like the history's export, whose chooser stands in when none of its own is given.
    services->chooseSummaryPath =
        config.chooseSummaryPath ? config.chooseSummaryPath : services->chooseExportPath;
    services->chooseFolder =
        config.chooseFolder ? config.chooseFolder : FolderChooser(folderDialogChooser);
    services->askList = config.askList ? config.askList : ListQuestionAsker(listQuestionAsker);
    services->askOperator =
        config.askOperator ? config.askOperator : OperatorAsker(operatorDialogAsker);
    services->applyCheckInput = config.applyCheckInput;
    return services;
}

Recordings recordingsFor(const AppConfig& config) {
    // The guard alone decides: when it is set, the whole struct is returned as it is, so a caller
    // that supplies a guard must fill in the other keepers too. The copy shares the same objects.
    if (config.recordings.guard) {
        return config.recordings;
    }
    const QString journalFolder = config.journalFolder.isEmpty()
                                      ? RecordingGuard::defaultJournalFolder()
                                      : config.journalFolder;
    const QuestionAsker ask = config.ask ? config.ask : QuestionAsker(messageBoxAsker);
    // One DialogParent is handed to all four keepers, so they share a single parent for their
    // dialogs.
    auto parent = std::make_shared<DialogParent>();
    Recordings recordings;
    DialogPathChooser recordPath = config.chooseRecordPath;
    if (!recordPath && config.choosePath) {
        recordPath = [choose = config.choosePath](QWidget* parent, const SaveDialog& /*dialog*/,
                                                  std::function<void(const QString&)> onChosen) {
            choose(parent, std::move(onChosen));
        };
    }
    // Made first, because the guard and the leftovers below are both given this same save step,
    // along with the same journal folder.
    recordings.saveStep = std::make_shared<RecordSaveStep>(
        recordPath ? recordPath : DialogPathChooser(fileDialogPathChooserFor), ask, parent);
    recordings.guard =
        std::make_shared<RecordingGuard>(journalFolder, recordings.saveStep, ask, parent);
    recordings.leftovers = std::make_shared<LeftoverRecordings>(
        journalFolder, recordings.saveStep, ask,
        config.askList ? config.askList : ListQuestionAsker(listQuestionAsker),
        config.chooseFolder ? config.chooseFolder : FolderChooser(folderDialogChooser), parent);
    recordings.exports = std::make_shared<ChartExports>(ask, parent);
    // Without choosePath, no chooser is set here and the exports keep the one they were made with.
    if (config.choosePath) {
        // A chooser of its own (the tests') answers for the exports' dialogs too.
        recordings.exports->setPathChooser(
            [choose = config.choosePath](QWidget* parent, const SaveDialog& /*dialog*/,
                                         std::function<void(const QString&)> onChosen) {
                choose(parent, std::move(onChosen));
            });
    }
    return recordings;
}

namespace {

// A window closed by the program or the user is hidden by a non-spontaneous hide event; a
// minimised one gets a spontaneous one.
class CloseWatch : public QObject {
  public:
    // The link is the parent, so the watch is deleted with it and link_ never refers to a link
    // that is gone. Qt drops a deleted filter from the window by itself.
    explicit CloseWatch(SerialLink& link) : QObject(&link), link_(link) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A plain hide() on the window passes this test as well as a close, so a watched window
        // should not be hidden while its link is still needed.
        if (event->type() == QEvent::Hide && !event->spontaneous()) {
            link_.stop();
        }
        // The base class returns false, so the event still reaches the window.
        return QObject::eventFilter(watched, event);
    }

  private:
    SerialLink& link_;
};

}  // namespace

// Call it once per window, since each call installs another watch. The link and the window must
// live in the calling thread: Qt does not support a parent or an event filter from another thread.
void stopLinkWhenClosed(SerialLink& link, QWidget* window) {
    window->installEventFilter(new CloseWatch(link));
}

}  // namespace qlx::ui
