// Keeps every recording until the user has saved or discarded it.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "app_services.h"
#include "csv_export.h"
#include "sample_rows.h"
#include "save_record.h"

namespace qlx {
class RecordingJournal;
}

namespace qlx::ui {

// A file the chart exports, saved through the same steps as a recording.
struct ExportedFile {
    SaveDialog dialog;
    QByteArray bytes;
    QString savedText;  // the confirmation's words before the path
};

// Keeps every recording until the user has saved or discarded it: it starts and stops
// recordings with their journals, runs the save step until the file is written or the user lets
// the table go, asks before the window closes while something is at stake, and offers the
// journals an earlier run left behind.
class RecordingGuard : public QObject {
    Q_OBJECT
  public:
    // Without `askList` or `chooseFolder`, journals left behind are offered one by one.
    RecordingGuard(QString journalFolder, SavePathChooser choosePath, QuestionAsker ask,
                   ListQuestionAsker askList = {}, FolderChooser chooseFolder = {});
    ~RecordingGuard() override;
    RecordingGuard(const RecordingGuard&) = delete;
    RecordingGuard& operator=(const RecordingGuard&) = delete;
    RecordingGuard(RecordingGuard&&) = delete;
    RecordingGuard& operator=(RecordingGuard&&) = delete;

    // The user's application data folder.
    static QString defaultJournalFolder();

    // From now on, closing `window` asks first while a recording runs or waits to be saved.
    void watchClose(QWidget* window);

    // The record button: starts a recording, or stops it and offers its table for saving.
    void updateRegisteringButtonState(QWidget* parent);

    // A board was connected: a running recording goes on with the board it was started with;
    // for another board it is stopped and offered for saving, as if the record button had
    // been pressed (`parent` holds the save step).
    void boardConnected(QWidget* parent);

    // Offers the journals that an earlier run left behind, and calls `done` once each is saved
    // or discarded: one in a question of its own, several in one list (save all in one folder,
    // discard all, or one by one). Unreadable ones are renamed and named in the window first.
    void offerLeftoverRecordings(QWidget* parent, std::function<void()> done);

    // Saves an exported file as a recording is saved: the dialog, the question before replacing
    // a file, the whole-or-nothing write, and on failure the reason and the dialog again.
    // Cancelling the dialog drops it without a word.
    void saveExport(QWidget* parent, const ExportedFile& file);
    // The dialog the exports ask with (Qt's save-file dialog unless set).
    void setExportPathChooser(DialogPathChooser chooser) { exportChooser_ = std::move(chooser); }

    [[nodiscard]] const QString& journalFolder() const { return journalFolder_; }

  signals:
    // A recording was written: where it went, in words for the user.
    void saved(const QString& confirmation);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Unsaved {
        SampleRows table;
        std::shared_ptr<RecordingJournal> journal;
        QDateTime start;
        QDateTime end;
        std::function<void()> whenDone;
        qsizetype droppedRows = 0;  // a left journal's rows that could not be read
        bool damaged = false;       // its journal is kept aside, not deleted, once settled
    };
    using UnsavedPtr = std::shared_ptr<Unsaved>;

    void startRecording();
    void stopRecording();
    void openJournal(const QDateTime& start);
    void journalOff();

    // The save step: asks for a path until the table is written or the user discards it.
    void saveChartRecord(const UnsavedPtr& record);
    void askPath(const UnsavedPtr& record);
    void confirmThenWrite(const UnsavedPtr& record, const QString& path);
    void writeTo(const UnsavedPtr& record, const QString& path);
    void cancelled(const UnsavedPtr& record);
    void done(const UnsavedPtr& record);

    void askBeforeClosing();
    void discardEverything();
    void settleJournal(const UnsavedPtr& record);
    void offerLeftovers(std::vector<UnsavedPtr> leftovers, std::function<void()> finished);
    // A warning with only "OK" that locks the window; the leftovers are offered once it is read.
    void warnThenOffer(Question warning, std::vector<UnsavedPtr> leftovers,
                       std::function<void()> finished);
    void offerNext(std::vector<UnsavedPtr> leftovers, std::function<void()> finished);
    void offerAll(std::vector<UnsavedPtr> leftovers, std::function<void()> finished);
    void saveAllIn(const QString& folder, std::vector<UnsavedPtr> leftovers,
                   std::function<void()> finished);

    void exportTo(const std::shared_ptr<ExportedFile>& file, const QString& path);
    void askExportPath(const std::shared_ptr<ExportedFile>& file);
    [[nodiscard]] static Question overwriteQuestion(const QString& target, const QString& what);

    [[nodiscard]] QWidget* dialogParent() const;
    [[nodiscard]] bool holds(const UnsavedPtr& record) const;

    QString journalFolder_;
    SavePathChooser choosePath_;
    QuestionAsker ask_;
    ListQuestionAsker askList_;
    FolderChooser chooseFolder_;
    DialogPathChooser exportChooser_;
    QPointer<QWidget> window_;
    QPointer<QWidget> lastParent_;
    std::vector<UnsavedPtr> unsaved_;
    bool closeAsked_ = false;     // the question before closing is open
    bool savingToClose_ = false;  // the user chose to save, then close
    bool mayClose_ = false;       // the user chose to discard: close without asking
    bool journalWarned_ = false;
    QString recordingBoard_;  // the serial number of the board the running recording began on
};

}  // namespace qlx::ui
