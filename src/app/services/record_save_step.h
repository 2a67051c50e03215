// The save step of a stopped recording: a path asked for until its table is written or let go.
#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "app_services.h"
#include "dialog_parent.h"
#include "sample_rows.h"

namespace qlx {
class RecordingJournal;
}

namespace qlx::ui {

// A table stopped but not yet saved, with the journal that keeps it should the program end.
struct UnsavedRecording {
    SampleRows table;
    std::shared_ptr<RecordingJournal> journal;
    QDateTime start;
    QDateTime end;
    std::function<void()> whenDone;  // once it is written or let go
    qsizetype droppedRows = 0;       // a left journal's rows that could not be read
    bool damaged = false;            // its journal is kept aside, not deleted, once settled
    QString reason;                  // why it stopped when the user did not stop it; or empty
};
using UnsavedRecordingPtr = std::shared_ptr<UnsavedRecording>;

// The samples of a table, its header left out, and the same in words: "1 amostra", "3 amostras".
qsizetype sampleCount(const SampleRows& table);
QString samplesText(qsizetype samples);

// The save-file dialog of `record`: its title says first why it stopped when the user did not
// stop it (another board was connected).
SaveDialog recordSaveDialog(const UnsavedRecording& record);

// Keeps every table handed to it until the user has saved or discarded it: asks for a path, asks
// before replacing a file, writes the whole file or nothing and on failure says why and asks
// again; a cancelled dialog asks once before samples are thrown away.
class RecordSaveStep : public QObject {
    Q_OBJECT
  public:
    RecordSaveStep(DialogPathChooser choosePath, QuestionAsker ask,
                   std::shared_ptr<DialogParent> parent);

    // Keeps `record` and asks where to save it.
    void offer(const UnsavedRecordingPtr& record);
    // Lets every table go with its journal, without a question.
    void discardAll();
    // The journal of a table written or let go goes too, or is kept aside when it held rows
    // that could not be read.
    static void settleJournal(const UnsavedRecording& record);

    [[nodiscard]] const std::vector<UnsavedRecordingPtr>& unsaved() const { return unsaved_; }

  signals:
    // A recording was written: where it went, in words for the user.
    void saved(const QString& confirmation);
    // A table was written or let go; its `whenDone` runs right after.
    void recordSettled();

  private:
    void askPath(const UnsavedRecordingPtr& record);
    void confirmThenWrite(const UnsavedRecordingPtr& record, const QString& path);
    void writeTo(const UnsavedRecordingPtr& record, const QString& path);
    void cancelled(const UnsavedRecordingPtr& record);
    void done(const UnsavedRecordingPtr& record);
    [[nodiscard]] bool holds(const UnsavedRecordingPtr& record) const;

    DialogPathChooser choosePath_;
    QuestionAsker ask_;
    std::shared_ptr<DialogParent> parent_;
    std::vector<UnsavedRecordingPtr> unsaved_;
};

}  // namespace qlx::ui
