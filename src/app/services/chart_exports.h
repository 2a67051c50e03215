// Saves what the chart exports through the same steps as a recording.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

#include "dialog_parent.h"
#include "question_box.h"
#include "save_record.h"

class QWidget;

namespace qlx::ui {

// A file the chart exports: the dialog that asks where, its bytes, and the confirmation's words
// before the path.
struct ExportedFile {
    SaveDialog dialog;
    QByteArray bytes;
    QString savedText;
};

// Saves an exported file as a recording is saved: the dialog, the question before replacing a
// file, the whole-or-nothing write, and on failure the reason and the dialog again. Cancelling
// the dialog drops it without a word.
class ChartExports : public QObject {
    Q_OBJECT
  public:
    ChartExports(QuestionAsker ask, std::shared_ptr<DialogParent> parent);

    void save(QWidget* parent, const ExportedFile& file);
    // The dialog the exports ask with (Qt's save-file dialog unless set).
    void setPathChooser(DialogPathChooser chooser) { choosePath_ = std::move(chooser); }

  signals:
    // An export was written: where it went, in words for the user.
    void saved(const QString& confirmation);

  private:
    void askPath(const std::shared_ptr<ExportedFile>& file);
    void writeTo(const std::shared_ptr<ExportedFile>& file, const QString& path);

    QuestionAsker ask_;
    std::shared_ptr<DialogParent> parent_;
    DialogPathChooser choosePath_;
};

}  // namespace qlx::ui
