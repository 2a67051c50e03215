// The configuration tab: edits the board's configuration and sends what differs.
#pragma once

#include <QWidget>
#include <array>
#include <chrono>
#include <memory>

#include "board_fields.h"
#include "config_save.h"
#include "observable.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qlx {
class SerialLink;
}

namespace qlx::history {
class WriteRecorder;
}

namespace qlx::ui {

class BusyCursor;
class ChoiceMenu;
class FilteringValidator;

// The configuration page (first tab): edits the configuration and sends what differs from the
// board. Built once by the home page and kept, so typed text survives visits to other tabs.
class MenuParteIndicacao : public QWidget {
    Q_OBJECT
  public:
    explicit MenuParteIndicacao(SerialLink& serialManagement, QWidget* parent = nullptr);

    // Handlers of the three menus.
    void atualizaVariavelTipoEntrada(int index);
    void atualizaVariavelTipoSaida(int index);
    void atualizaVariavelSinalErro(int index);

    // Shows `text` under the fields until the next save.
    void showNotice(const QString& text);

    // Where each save is recorded (none: nowhere); it must outlive the page.
    void setHistory(history::WriteRecorder* recorder) { history_ = recorder; }
    // Puts `values` into the fields as if typed and chosen, then saves them as the save button
    // does; false when a send or a recording is under way, or nothing differs.
    bool fillAndSave(const FieldValues& values);

    // The pause before a transfer, in which the "sending" label gets drawn.
    void setSendDelay(std::chrono::milliseconds delay) { sendDelay_ = delay; }
    [[nodiscard]] bool envioEmAndamento() const { return envioEmAndamento_; }

  private:
    void buildLayout();
    // Brings hints, underlines, menus, enabled states and the save button up to date.
    void rebuild();
    void onSavePressed();
    void startSend();
    void setRangeTexts();
    // Shows why a paste into `field` was refused until its next accepted edit.
    void watchPastes(FilteringValidator* validator, QLineEdit* field, const QString& label);
    [[nodiscard]] QString saveButtonLabel() const;
    // Marks the fields that the last save did not get onto the board, and says why.
    void markSaveOutcome(const ConfigSaveOutcome& outcome);
    // An edit of `field` takes its mark away.
    void clearSaveTrouble(BoardField field);
    void showSaveTroubles();

    SerialLink& serialManagement_;  // the shared link, owner of the SerialManagement
    history::WriteRecorder* history_ = nullptr;
    bool envioEmAndamento_ = false;
    std::shared_ptr<BusyCursor> sendingCursor_;  // while a send runs
    std::chrono::milliseconds sendDelay_{250};

    QLineEdit* offsetField_ = nullptr;
    QLineEdit* rangeMinField_ = nullptr;
    QLineEdit* rangeMaxField_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QLineEdit* updateRateField_ = nullptr;
    FilteringValidator* controladorFaixaMinima_ = nullptr;
    FilteringValidator* controladorFaixaMaxima_ = nullptr;
    QLabel* rangeMinHint_ = nullptr;
    QLabel* rangeMaxHint_ = nullptr;
    QLabel* pasteRefusal_ = nullptr;          // why the last paste was refused, under the fields
    QLineEdit* pasteRefusedField_ = nullptr;  // the field it was refused in, marked in red
    QLabel* notice_ = nullptr;                // a word about the page's values, e.g. dropped edits
    // Per field: its label, and why the last save did not get it onto the board (empty: it did).
    std::array<QLabel*, kBoardFieldCount> fieldLabels_{};
    std::array<QString, kBoardFieldCount> saveTroubles_;
    QLabel* saveTrouble_ = nullptr;  // the fields the last save did not get onto the board
    ChoiceMenu* inputMenu_ = nullptr;
    ChoiceMenu* outputMenu_ = nullptr;
    ChoiceMenu* errorSignalMenu_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    Subscription recordingSubscription_;
};

}  // namespace qlx::ui
