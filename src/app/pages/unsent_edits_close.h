// Asks before the window closes with edits not yet sent to the board.
#pragma once

#include <QObject>
#include <QPointer>

#include "list_question_box.h"

namespace qlx::ui {

class MenuParteIndicacao;

inline const QString kSaveToBoardButton = QStringLiteral("Salvar na placa");

// While it lives, closing `window` with edits that differ from the board asks first, naming
// them: "Salvar na placa" saves and verifies them, then closes; "Descartar" closes; "Voltar"
// stays. It is asked before any other question about closing (a recording's), which follows.
class UnsentEditsClose : public QObject {
    Q_OBJECT
  public:
    UnsentEditsClose(MenuParteIndicacao* page, ListQuestionAsker ask, QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void askBeforeClosing();
    void closeOnceSaved();
    void closeWindow();

    QPointer<MenuParteIndicacao> page_;
    ListQuestionAsker ask_;
    QPointer<QWidget> window_;
    bool asked_ = false;          // the question is open
    bool savingToClose_ = false;  // the user chose to save, then close
    bool mayClose_ = false;       // the user chose to discard the edits
};

}  // namespace qlx::ui
