// Offers the recordings whose journals an earlier run left behind.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "dialog_parent.h"
#include "folder_dialog.h"
#include "list_question_box.h"
#include "question_box.h"
#include "record_save_step.h"

class QWidget;

namespace qlx::ui {

// Offers the journals that an earlier run left behind, each to be saved through the save step
// or discarded: one in a question of its own, several in one list (save all in one folder,
// discard all, or one by one). Unreadable ones are renamed and named in the window first.
class LeftoverRecordings : public QObject {
    Q_OBJECT
  public:
    // Without `askList` or `chooseFolder`, journals left behind are offered one by one.
    LeftoverRecordings(QString journalFolder, std::shared_ptr<RecordSaveStep> saveStep,
                       QuestionAsker ask, ListQuestionAsker askList, FolderChooser chooseFolder,
                       std::shared_ptr<DialogParent> parent);

    // Offers what the journal folder holds and calls `done` once each is saved or discarded.
    void offer(QWidget* parent, std::function<void()> done);

  signals:
    // Recordings saved all in one folder: where they went, in words for the user.
    void saved(const QString& confirmation);

  private:
    using Leftovers = std::vector<UnsavedRecordingPtr>;

    void offerLeftovers(Leftovers leftovers, std::function<void()> finished);
    // A warning with only "OK" that locks the window; the leftovers are offered once it is read.
    void warnThenOffer(Question warning, Leftovers leftovers, std::function<void()> finished);
    void offerNext(Leftovers leftovers, std::function<void()> finished);
    void offerAll(Leftovers leftovers, std::function<void()> finished);
    void saveAllIn(const QString& folder, const Leftovers& leftovers,
                   std::function<void()> finished);

    QString journalFolder_;
    std::shared_ptr<RecordSaveStep> saveStep_;
    QuestionAsker ask_;
    ListQuestionAsker askList_;
    FolderChooser chooseFolder_;
    std::shared_ptr<DialogParent> parent_;
};

}  // namespace qlx::ui
