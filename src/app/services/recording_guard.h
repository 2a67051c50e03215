// Starts and stops the recording, and asks before the window closes while one is at stake.
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <memory>

#include "dialog_parent.h"
#include "question_box.h"
#include "record_save_step.h"

namespace qlx::ui {

// The record button's recording: starts it with its journal, stops it and hands its table to the
// save step, stops it when another board is connected, and asks before the window closes while a
// recording runs or waits to be saved (save, then close; discard everything; or go back).
class RecordingGuard : public QObject {
    Q_OBJECT
  public:
    RecordingGuard(QString journalFolder, std::shared_ptr<RecordSaveStep> saveStep,
                   QuestionAsker ask, std::shared_ptr<DialogParent> parent);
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

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void startRecording();
    // Stops the recording and offers its table; `reason` says why when the user did not stop it.
    void stopRecording(const QString& reason = {});
    void openJournal(const QDateTime& start);
    void journalOff();

    void askBeforeClosing();
    void discardEverything();
    // The user chose to save, then close: the window closes once the last table is settled.
    void closeOnceSaved();

    QString journalFolder_;
    std::shared_ptr<RecordSaveStep> saveStep_;
    QuestionAsker ask_;
    std::shared_ptr<DialogParent> parent_;
    bool closeAsked_ = false;     // the question before closing is open
    bool savingToClose_ = false;  // the user chose to save, then close
    bool mayClose_ = false;       // the user chose to discard: close without asking
    bool journalWarned_ = false;
    QString recordingBoard_;  // the serial number of the board the running recording began on
};

}  // namespace qlx::ui
