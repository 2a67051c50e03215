// What the pages share: the serial link, the waits, the dialogs and the recordings' keepers.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "config_read.h"
#include "folder_dialog.h"
#include "list_question_box.h"
#include "observable.h"
#include "operator_question.h"
#include "question_box.h"
#include "serial_link.h"
#include "serial_management.h"

class QWidget;

namespace qlx::ui {

class RecordingGuard;
class RecordSaveStep;
class LeftoverRecordings;
class ChartExports;
class HistoryService;

// Every wait of the shell, so tests can shorten them.
struct Timings {
    int firstConnectionWaitMs = 500;       // before the start-up attempt opens the port
    int buttonWaitMs = 250;                // after a connection page's button was pressed
    int tickPeriodMs = 1000;               // the polling timer's period
    int portScanMs = kPortScanIntervalMs;  // the link's look at the ports; 0: no watching
};

// Asks where to save a record and calls `onChosen` once: with the path, or with an empty text
// when the question was cancelled. It must not block: the window stays usable while it is open.
using SavePathChooser =
    std::function<void(QWidget* parent, std::function<void(const QString&)> onChosen)>;

// What a save-file dialog asks for: its title, the proposed name and the one extension offered
// (without its point).
struct SaveDialog {
    QString title;
    QString proposedName;
    QString extension;
};

// Asks for a path with `dialog`, as fileDialogPathChooserFor does.
using DialogPathChooser = std::function<void(QWidget* parent, const SaveDialog& dialog,
                                             std::function<void(const QString&)> onChosen)>;

// What keeps one window's recordings and saves its chart's exports, one job each: the recording
// with the question before closing, the save step it and the journals left behind hand their
// tables to, the journals an earlier run left behind, and the chart's exports.
struct Recordings {
    std::shared_ptr<RecordingGuard> guard;
    std::shared_ptr<RecordSaveStep> saveStep;
    std::shared_ptr<LeftoverRecordings> leftovers;
    std::shared_ptr<ChartExports> exports;
};

// How the application was started.
struct AppConfig {
    std::shared_ptr<SerialPortBackend> backend;
    int replyTimeoutMs = kDefaultReplyTimeoutMs;
    Timings timings;
    SavePathChooser choosePath;  // empty: the save-file dialog
    // The dialog of a stopped recording, told its title; empty: choosePath, or the dialog.
    DialogPathChooser chooseRecordPath;
    std::function<void()> beforeTick;  // runs at the start of every polling tick (demo clock)
    QString diagnosticLogPath;         // where the console lines are kept; empty: nowhere
    QuestionAsker ask;                 // empty: message boxes
    ListQuestionAsker askList;         // empty: a box with a table
    OperatorAsker askOperator;         // empty: the box of "Operador" and "Ordem de serviço"
    FolderChooser chooseFolder;        // empty: the folder dialog
    QString journalFolder;             // where recording journals go; empty: app data folder
    // The recordings' keepers for this window; made from the fields above when empty.
    Recordings recordings;
    // The history of writes: its local file (empty: historico.sqlite in the data folder) and
    // the shared server's URL (empty: local only).
    QString historyDatabasePath;
    QString historyServerUrl;
    // The board is simulated (--demo): its writes go to the demonstration history beside that
    // file, never to the server, and are shown as "simulada".
    bool simulatedBoard = false;
    // The history's export and the report's save, told the title and name to propose; empty:
    // choosePath for the export, and the save-file dialog.
    DialogPathChooser chooseExportPath;
    DialogPathChooser chooseReportPath;
    // The shift summary's save when bench mode has no report folder; empty: chooseExportPath's.
    DialogPathChooser chooseSummaryPath;
    // Moves the simulated calibrator's input to a value in the indication's unit (a NaN takes it
    // away); empty unless the board is the demo's. Safe from any thread.
    std::function<void(double)> applyCheckInput;
};

// What every page shares: the one link and the start-up settings. Closures handed to the link
// hold no AppServicesPtr, or a page that is gone could keep the link alive.
struct AppServices {
    std::unique_ptr<SerialLink> link;  // owns the SerialManagement and its thread
    Timings timings;
    SavePathChooser choosePath;
    std::function<void()> beforeTick;
    Recordings recordings;
    std::shared_ptr<HistoryService> history;
    // The dialogs of the history's export and of the report, told the name and title they
    // propose.
    DialogPathChooser chooseExportPath;
    DialogPathChooser chooseReportPath;
    DialogPathChooser chooseSummaryPath;
    FolderChooser chooseFolder;  // bench mode's report folder
    QString diagnosticLogPath;
    ListQuestionAsker askList;  // questions about several fields: what a write would change
    OperatorAsker askOperator;  // who is on duty and for which work order
    // Who works in this session and for which work order, as answered (empty: not given, or not
    // asked yet); every write and check recorded from this window carries them.
    QString operatorName;
    QString workOrder;
    bool onDutyAsked = false;  // the session's question was answered once
    // Told each time operatorName or workOrder change, for whoever shows them.
    Observable<int> onDutyRevision{0};
    // The port the latest connection attempt tried (closing a port forgets its name).
    QString lastAttemptedPort;
    // What that attempt read, plausible or not; nullopt when it found no port.
    std::optional<ConfigRead> lastRead;
    // Unsent edits were dropped because another board was connected; the next configuration
    // page says so once.
    bool pendingEditsDropped = false;
    // The demo board's calibrator input (see AppConfig); empty for a real board.
    std::function<void(double)> applyCheckInput;
    // Bench mode's: a connection attempt lets a board that does not answer its first command go
    // at once, instead of trying every command.
    bool giveUpOnSilentBoards = false;
};

using AppServicesPtr = std::shared_ptr<AppServices>;

// Makes the one link (and with it the one SerialManagement) for `config`.
AppServicesPtr makeAppServices(const AppConfig& config);

// The recordings' keepers that `config` names, or new ones made from its fields.
Recordings recordingsFor(const AppConfig& config);

// Stops `link` as soon as `window` is closed, so nothing more is written to the board while the
// program ends.
void stopLinkWhenClosed(SerialLink& link, QWidget* window);

}  // namespace qlx::ui
