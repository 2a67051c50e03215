// The configuration tab: edits the board's configuration and sends what differs.
#pragma once

#include <QWidget>
#include <array>
#include <chrono>
#include <memory>
#include <optional>

#include "board_fields.h"
#include "config_profile.h"
#include "config_read.h"
#include "config_write.h"
#include "observable.h"
#include "operator_question.h"
#include "profile_dialog.h"

class QCheckBox;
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
    explicit MenuParteIndicacao(SerialLink& link, QWidget* parent = nullptr);

    // Handlers of the three menus.
    void atualizaVariavelTipoEntrada(int index);
    void atualizaVariavelTipoSaida(int index);
    void atualizaVariavelSinalErro(int index);

    // Shows `text` under the fields until the next save.
    void showNotice(const QString& text);
    // Takes the notice away if it still shows `text` (a later notice stays).
    void withdrawNotice(const QString& text);

    // Where each write is recorded (none: nowhere); it must outlive the page.
    void setHistory(history::WriteRecorder* recorder) { history_ = recorder; }
    // Before a save starts, `confirm` is asked (and tells whether the save may go on: false
    // cancels it); each save recorded names who `current` says is on duty. Unset: no question,
    // nobody named.
    using OnDutyConfirmation = std::function<void(std::function<void(bool)> proceed)>;
    void setOnDuty(OnDutyConfirmation confirm, std::function<OnDuty()> current) {
        confirmOnDuty_ = std::move(confirm);
        currentOnDuty_ = std::move(current);
    }
    // "Motivo": why the next save is made (kept with its write; cleared once a save is
    // verified). `reason` goes there unless one was typed already.
    void proposeReason(const QString& reason);
    [[nodiscard]] QString reason() const;
    // How the profile buttons ask for a file (tests answer without a dialog).
    void setProfilePathChooser(ProfilePathChooser chooser) { profilePaths_ = std::move(chooser); }
    // Reads the profile at `path` strictly and, when it is sound, puts its values into the
    // edited values through the checks typed values go through; says what it refused.
    void openProfile(const QString& path);
    // Writes the board's values (not unsent edits) as a profile to `path`.
    void saveProfile(const QString& path);
    // Shows the edited values in every field, as after a build.
    void showEditedValues();
    [[nodiscard]] const std::optional<ConfigProfile>& openedProfile() const {
        return openedProfile_;
    }
    // Applies `profile` as an opened one is applied (its name too with `withName`) and saves it,
    // verified by reading back: every field whose value differs from what the board holds, a
    // real by the single it goes out as, though it looks the same rounded. False when a send or
    // a recording is under way, a value is refused, or nothing differs.
    bool applyAndSave(const ConfigProfile& profile, bool withName);

    // The pause before a transfer, in which the "sending" label gets drawn.
    void setSendDelay(std::chrono::milliseconds delay) { sendDelay_ = delay; }
    [[nodiscard]] bool envioEmAndamento() const { return envioEmAndamento_; }
    // Whether the board's values are not known: the last verifying read failed, and no read
    // since has told them.
    [[nodiscard]] bool boardUnknown() const { return boardUnknown_; }
    [[nodiscard]] bool readingBoard() const { return readingBoard_; }
    // Reads the board's configuration and compares it with the page: the board's values are
    // taken over, the edits not yet sent stay, and what differs is named.
    void readBoardAgain();
    // Saves the edits as the save button does; false when no send was started.
    bool saveEdits();
    // Writes `offset` alone, verified by reading back as every save is, and records the write
    // as the correction the measurement check `checkUuid` asked for; the other edits stay
    // unsent. False when no send was started (one under way, a recording, or the board holds
    // that offset already); otherwise offsetCorrectionSettled follows.
    bool saveOffsetCorrection(double offset, const QString& checkUuid);

  signals:
    // A save is over, its verification shown, or it was cancelled at the question before it.
    void saveSettled();
    // The save saveOffsetCorrection started is over: whether the board holds the offset sent
    // (read back), and the write's uuid in the history (empty when it was not kept).
    void offsetCorrectionSettled(bool verified, const QString& writeUuid);
    // "Modo bancada" was chosen with the opened profile.
    void benchModeRequested(const qlx::ConfigProfile& profile, bool withName);

  private:
    void buildLayout();
    QWidget* buildProfileRow();
    void fillFromProfile();
    void showProfileText(const QString& text, bool trouble);
    // Brings hints, underlines, menus, enabled states and the save button up to date.
    void rebuild();
    void onSavePressed();
    [[nodiscard]] bool saveBlocked() const;
    // The save once who is on duty is known.
    void beginSave();
    void startSend();
    void setRangeTexts();
    // Shows why a paste into `field` was refused until its next accepted edit.
    void watchPastes(FilteringValidator* validator, QLineEdit* field, const QString& label);
    [[nodiscard]] QString saveButtonLabel() const;

  public:
    // Marks the fields that a write did not get onto the board, and says why, or that the board
    // holds what was sent.
    void showWriteOutcome(const ConfigWriteOutcome& outcome);

  private:
    // An edit or an opened profile: the last save's word about the board no longer holds (but
    // that its values are not known still does).
    void forgetSaveVerdict();
    void showBoardRead(const ConfigRead& read);
    // The typed fields' validity checked again from their texts.
    void revalidateTypedFields();
    // An edit of `field` takes its mark away.
    void clearSaveTrouble(BoardField field);
    void showSaveTroubles();

    SerialLink& link_;  // the shared link, owner of the SerialManagement
    history::WriteRecorder* history_ = nullptr;
    bool envioEmAndamento_ = false;
    std::shared_ptr<BusyCursor> sendingCursor_;  // while a send runs
    std::chrono::milliseconds sendDelay_{250};

    QLineEdit* offsetField_ = nullptr;
    QLineEdit* rangeMinimumField_ = nullptr;
    QLineEdit* rangeMaximumField_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QLineEdit* samplingTimeField_ = nullptr;
    FilteringValidator* controladorFaixaMinima_ = nullptr;
    FilteringValidator* controladorFaixaMaxima_ = nullptr;
    QLabel* rangeMinimumHint_ = nullptr;
    QLabel* rangeMaximumHint_ = nullptr;
    QLabel* pasteRefusal_ = nullptr;          // why the last paste was refused, under the fields
    QLineEdit* pasteRefusedField_ = nullptr;  // the field it was refused in, marked in red
    QLabel* notice_ = nullptr;                // a word about the page's values, e.g. dropped edits
    // Per field: its label, and why the last save did not get it onto the board (empty: it did).
    std::array<QLabel*, kBoardFieldCount> fieldLabels_{};
    std::array<QString, kBoardFieldCount> saveTroubles_;
    QLabel* saveTrouble_ = nullptr;   // the fields the last save did not get onto the board
    QLabel* verification_ = nullptr;  // what the last save's verifying read found
    // The fields the last save wrote but could not read back.
    std::array<bool, kBoardFieldCount> unverified_{};
    bool boardUnknown_ = false;
    bool readingBoard_ = false;
    QPushButton* readAgainButton_ = nullptr;  // "Ler a placa novamente", while not known
    QLabel* unsentChanges_ = nullptr;         // the valid edits held back, and why
    QLabel* recordingNote_ = nullptr;         // why the fields are disabled while recording
    ChoiceMenu* inputTypeMenu_ = nullptr;
    ChoiceMenu* outputTypeMenu_ = nullptr;
    ChoiceMenu* errorSignalMenu_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QLineEdit* reasonField_ = nullptr;  // "Motivo"
    Subscription recordingSubscription_;
    OnDutyConfirmation confirmOnDuty_;
    std::function<OnDuty()> currentOnDuty_;
    bool confirmingOnDuty_ = false;  // the question before a save is open

    ProfilePathChooser profilePaths_ = profileFileDialog;
    QPushButton* openProfileButton_ = nullptr;
    QPushButton* saveProfileButton_ = nullptr;
    QCheckBox* useProfileName_ = nullptr;
    QPushButton* benchButton_ = nullptr;
    QLabel* profileText_ = nullptr;     // the opened profile, or where one was saved
    QLabel* profileRefusal_ = nullptr;  // why a profile was refused, whole, under the row
    std::optional<ConfigProfile> openedProfile_;
    QString openedProfileName_;
    // The profile the edited values were filled from, for the history of the next save; cleared
    // by that save.
    ProfileOrigin savedProfile_;
    // What applyAndSave plans in place of the edits' own plan, for the save it starts.
    std::optional<ConfigSendPlan> profilePlan_;
    // The measurement check whose offset correction the next save writes; empty for others.
    QString correctionCheckUuid_;
};

}  // namespace qlx::ui
