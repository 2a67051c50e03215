// "Verificar medição…": a measurement check of the connected board against a reference, as
// found and, after an offset correction, as left; recorded in the history, with a certificate.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "app_services.h"
#include "check_run.h"
#include "measurement_check.h"
#include "question_box.h"

class QStackedWidget;

namespace qlx::ui {

class CheckPlanForm;
class CheckPointView;
class CheckResultView;
class HistoryService;

// Told once whether the offset written was verified by reading back, with the write's uuid in
// the history (empty when it was not kept).
using OffsetWritten = std::function<void(bool verified, const QString& writeUuid)>;
// Writes `offset` through the configuration's verified save, recorded as the correction the
// check `checkUuid` asked for; false when no write could be started.
using OffsetWriter =
    std::function<bool(double offset, const QString& checkUuid, OffsetWritten written)>;

// What the check needs of the window around it.
struct CheckDialogSetup {
    HistoryService* history = nullptr;       // none: the check is recorded nowhere
    QString settingsPath;                    // where the last plan is kept; empty: nowhere
    std::function<void(double)> applyInput;  // moves the demo board's input; empty: a real one
    OffsetWriter writeOffset;                // empty: no correction is offered
    DialogPathChooser chooseCertificatePath;
    QuestionAsker ask;              // empty: a message box
    std::function<qint64()> clock;  // milliseconds since the epoch; empty: the system's
    // Who works and for which work order, as each check begins; empty: nobody named.
    std::function<OnDuty()> onDuty;
};

class CheckDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CheckDialog(CheckDialogSetup setup, QWidget* parent = nullptr);
    ~CheckDialog() override;
    CheckDialog(const CheckDialog&) = delete;
    CheckDialog& operator=(const CheckDialog&) = delete;

    // One processed poll: the live values it left in the device state become the point's next
    // sample.
    void takeLiveValues();

    // The clock the samples are stamped with, and who puts the question before cancelling.
    void setClock(std::function<qint64()> clock) { setup_.clock = std::move(clock); }
    void setQuestionAsker(QuestionAsker ask) { setup_.ask = std::move(ask); }

    [[nodiscard]] CheckPlanForm* planForm() const { return form_; }
    [[nodiscard]] CheckPointView* pointView() const { return pointView_; }
    [[nodiscard]] CheckResultView* resultView() const { return resultView_; }
    [[nodiscard]] const std::optional<MeasurementCheck>& asFound() const { return asFound_; }
    [[nodiscard]] const std::optional<MeasurementCheck>& asLeft() const { return asLeft_; }

  signals:
    // A check was finished and handed to the history.
    void checkFinished(const qlx::MeasurementCheck& check);

  public slots:
    void reject() override;

  private:
    void startAsFound();
    // Starts a run of the plan at `stage`; `check` holds what the stage adds (links, offsets).
    void startRun(MeasurementCheck check);
    void beginPoint();
    void recordPoint();
    void repeatPoint();
    void finishRun();
    void correctOffset();
    void saveCertificate();
    void showPage(QWidget* page);
    [[nodiscard]] qint64 now() const;
    [[nodiscard]] QString pointStatus(PointProgress progress) const;

    CheckDialogSetup setup_;
    CheckBoard board_;
    int decimals_ = 1;
    CheckPlan plan_;
    ReferenceInstrument reference_;
    CheckStage stage_ = CheckStage::asFound;  // of the run at hand
    std::optional<CheckRun> run_;
    std::optional<MeasurementCheck> asFound_;
    std::optional<MeasurementCheck> asLeft_;
    std::optional<double> correction_;
    bool writing_ = false;  // the offset correction is being written
    bool asking_ = false;   // the question before cancelling is open

    QStackedWidget* pages_ = nullptr;
    CheckPlanForm* form_ = nullptr;
    CheckPointView* pointView_ = nullptr;
    CheckResultView* resultView_ = nullptr;
};

}  // namespace qlx::ui
