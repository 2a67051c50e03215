// Saves what the chart exports through the same steps as a recording.
#include "chart_exports.h"

#include <QFileInfo>
#include <QPointer>
#include <optional>
#include <utility>

#include "checked_save.h"
#include "console.h"

namespace qlx::ui {

// Runs an export as a chain of callbacks instead of one blocking call: the path answer leads to
// the write or to the question about replacing, and a failed write leads back to the path dialog.
// One shared ExportedFile travels through each round, so a retry needs nothing more from the
// chart. The callbacks hold this object through a QPointer and do nothing once it is gone.
ChartExports::ChartExports(QuestionAsker ask, std::shared_ptr<DialogParent> parent)
    : ask_(std::move(ask)), parent_(std::move(parent)), choosePath_(fileDialogPathChooserFor) {}

void ChartExports::save(QWidget* parent, const ExportedFile& file) {
    parent_->askedFrom(parent);
    // The callbacks can run after save has returned, so they share a copy instead of referring to
    // the caller's file.
    askPath(std::make_shared<ExportedFile>(file));
}

void ChartExports::askPath(const std::shared_ptr<ExportedFile>& file) {
    choosePath_(parent_->get(), file->dialog,
                [exports = QPointer<ChartExports>(this), file](const QString& path) {
                    if (exports == nullptr || path.isEmpty()) {
                        return;  // cancelled: nothing was at stake
                    }
                    // The extension is settled first, because the file at risk is the one at the
                    // final path, not at the path as typed.
                    const QString target = pathWithExtension(path, file->dialog.extension);
                    if (!QFileInfo(target).isFile()) {
                        exports->writeTo(file, target);
                        return;
                    }
                    exports->ask_(exports->parent_->get(),
                                  overwriteQuestion(target, QStringLiteral("pela exportação")),
                                  [exports, file, target](int button) {
                                      if (exports == nullptr) {
                                          return;
                                      }
                                      // Only button 0 replaces the file; any other answer returns
                                      // to the path dialog with the existing file untouched.
                                      if (button == 0) {
                                          exports->writeTo(file, target);
                                      } else {
                                          exports->askPath(file);
                                      }
                                  });
                });
}

void ChartExports::writeTo(const std::shared_ptr<ExportedFile>& file, const QString& path) {
    const std::optional<SaveFailure> failure = saveWholeFile(path, file->bytes);
    if (!failure) {
        emit saved(file->savedText + path);
        return;
    }
    consoleLine(QStringLiteral("Failed to save the export to ") + path + QStringLiteral(": ") +
                failure->systemError);
    Question notice;
    notice.title = QStringLiteral("Exportação não salva");
    // The two-argument arg fills both places in one pass, so a path that itself contains %2 is
    // shown as it is.
    notice.text = QStringLiteral(
                      "Não foi possível salvar a exportação em:\n%1\n\nMotivo: %2.\n\n"
                      "Escolha outro local para salvá-la.")
                      .arg(path, failure->reason());
    notice.buttons = {QStringLiteral("OK")};
    notice.warning = true;
    ask_(parent_->get(), notice, [exports = QPointer<ChartExports>(this), file](int /*button*/) {
        if (exports != nullptr) {
            exports->askPath(file);
        }
    });
}

}  // namespace qlx::ui
