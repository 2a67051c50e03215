// "Verificar medição…": the plan, one point at a time, then the table and what follows.
#include "check_dialog.h"

#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QUuid>
#include <QVBoxLayout>

#include "board_report.h"
#include "check_certificate.h"
#include "check_plan_form.h"
#include "check_plan_memory.h"
#include "check_point_view.h"
#include "check_result_view.h"
#include "counted_text.h"
#include "device_config_state.h"
#include "display_text.h"
#include "global_variables.h"
#include "history_service.h"
#include "proposed_file_name.h"
#include "sensor_ranges.h"
#include "shown_values.h"
#include "write_record.h"

namespace qlx::ui {

namespace {

// Leads the operator through three stacked pages: the plan form, the point being measured and the
// result. An accepted plan becomes a CheckRun in run_, which gains a sample when takeLiveValues
// finds decoded values and moves on through recordPoint until it is finished. finishRun then hands
// the check to the history, shows it and may offer an offset correction. Once that correction is
// written and verified, startRun is used again for an as-left run of the same plan. run_ holds a
// value only while points are being taken, and the other methods rely on that to tell whether a
// check is under way.
constexpr int kDialogWidth = 720;
constexpr int kDialogHeight = 560;

// The connected board as the device state holds it now.
CheckBoard connectedBoard(bool simulated) {
    const DeviceState& state = deviceState();
    CheckBoard board;
    board.serialNumber = state.numeroSerialPLACA.trimmed();
    board.hardwareVersion = shownVersion(state.versaoDeHardwarePLACA);
    board.firmwareVersion = shownVersion(state.versaoDeFirmwarePLACA);
    board.configuration = state::heldBoardConfiguration(state);
    board.unit = state.unidadeIndicacao;
    board.outputUnit = state.unidadeRetransmissao;
    board.rangeMinimum = state.faixaMinimaPLACA;
    board.rangeMaximum = state.faixaMaximaPLACA;
    board.outputAtMinimum = state.saidaMinimaRetransmissao;
    board.outputAtMaximum = state.saidaMaximaRetransmissao;
    board.simulated = simulated;
    return board;
}

// Takes the offset from the held board configuration when that field holds a double, and from
// offsetPLACA otherwise. finishRun computes the correction from this value and correctOffset
// records it as the offset before, so both must keep using the same source.
double presentOffset() {
    const FieldValue held = state::heldBoardConfiguration(deviceState())[BoardField::offset];
    const double* offset = std::get_if<double>(&held);
    return offset != nullptr ? *offset : deviceState().offsetPLACA;
}

}  // namespace

CheckDialog::CheckDialog(CheckDialogSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)) {
    // Filled in here because reject calls the asker without testing it. An asker given later
    // through setQuestionAsker gets no such fallback, so it must be callable.
    if (!setup_.ask) {
        setup_.ask = messageBoxAsker;
    }
    const bool simulated = setup_.history != nullptr && setup_.history->history().simulatedBoard();
    // The board is read once, when the dialog opens. Of these values only the configuration is
    // read again, in startRun.
    board_ = connectedBoard(simulated);
    decimals_ = static_cast<int>(deviceState().casasDecimais);
    setObjectName(QStringLiteral("checkDialog"));
    setWindowTitle(QStringLiteral("Verificar medição da placa %1%2")
                       .arg(displayText(board_.serialNumber),
                            simulated ? QStringLiteral(" (simulada)") : QString()));
    setWindowModality(Qt::WindowModal);

    // The stack, its pages and the layout belong to the dialog through Qt's parent ownership, so
    // the destructor has nothing to delete by hand.
    pages_ = new QStackedWidget(this);
    form_ = new CheckPlanForm(board_.unit, pages_);
    pointView_ = new CheckPointView(pages_);
    resultView_ = new CheckResultView(pages_);
    pages_->addWidget(form_);
    pages_->addWidget(pointView_);
    pages_->addWidget(resultView_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);

    connect(form_, &CheckPlanForm::startRequested, this, &CheckDialog::startAsFound);
    connect(form_, &CheckPlanForm::cancelRequested, this, &CheckDialog::reject);
    connect(pointView_, &CheckPointView::recordRequested, this, &CheckDialog::recordPoint);
    connect(pointView_, &CheckPointView::repeatRequested, this, &CheckDialog::repeatPoint);
    connect(pointView_, &CheckPointView::cancelRequested, this, &CheckDialog::reject);
    connect(resultView_, &CheckResultView::correctionRequested, this, &CheckDialog::correctOffset);
    connect(resultView_, &CheckResultView::certificateRequested, this,
            &CheckDialog::saveCertificate);
    // Closing from the result goes straight to accept, while the cancel signals of the other two
    // pages go through reject, which may ask first.
    connect(resultView_, &CheckResultView::closeRequested, this, &QDialog::accept);

    form_->fill(rememberedPlan(setup_.settingsPath));
    showPage(form_);
    form_->focusFirstField();
    resize(kDialogWidth, kDialogHeight);
}

CheckDialog::~CheckDialog() = default;

// Stamps samples and point starts in milliseconds, from the injected clock when there is one. The
// start and end times of the check itself are taken from the system clock instead.
qint64 CheckDialog::now() const {
    return setup_.clock ? setup_.clock() : QDateTime::currentMSecsSinceEpoch();
}

void CheckDialog::showPage(QWidget* page) {
    pages_->setCurrentWidget(page);
    // Enter presses the page's own main button.
    QPushButton* main = page == form_        ? form_->startButton()
                        : page == pointView_ ? pointView_->recordButton()
                                             : resultView_->certificateButton();
    main->setDefault(true);
}

// Passes the typed plan through three gates in order: it can be read, it suits the board and
// sensor, and its reference is in date or confirmed. The first problem is shown and ends the
// attempt; plan_ and reference_ change only after all three pass.
void CheckDialog::startAsFound() {
    PlanReading reading = form_->read();
    QString problem = reading.problem;
    if (problem.isEmpty()) {
        // The plan is judged against both the board's configured range and the limits of the
        // sensor type set on the board.
        const SensorInfo sensor = sensorInfo(deviceState().tipoDeEntradaPLACA);
        problem =
            planProblem(reading.plan, board_.rangeMinimum, board_.rangeMaximum,
                        static_cast<double>(sensor.lowest), static_cast<double>(sensor.highest));
    }
    // An expired reference takes two presses of the start button. The first reveals the
    // confirmation box and stops here; the next goes on if the box is ticked. The message below
    // reads calibrationDue, so referenceExpired must hold only for a reference that has a date.
    if (problem.isEmpty() && referenceExpired(reading.reference, QDate::currentDate())) {
        if (!form_->expiredConfirmed()) {
            form_->askToConfirmExpired();
            problem =
                QStringLiteral(
                    "A calibração da referência venceu em %1: confirme o uso "
                    "da referência vencida para verificar com ela.")
                    .arg(reading.reference.calibrationDue->toString(QStringLiteral("dd/MM/yyyy")));
        } else {
            reading.reference.usedExpired = true;
        }
    }
    // Called with an empty text too, which hides the problem left by an earlier attempt.
    form_->showProblem(problem);
    if (!problem.isEmpty()) {
        return;
    }
    plan_ = reading.plan;
    reference_ = reading.reference;
    // The confirmation counts for this check only: the remembered copy drops usedExpired, while
    // reference_ keeps it for the runs about to be made.
    ReferenceInstrument remembered = reference_;
    remembered.usedExpired = false;
    rememberPlan(setup_.settingsPath, plan_, remembered);
    MeasurementCheck check;
    check.stage = CheckStage::asFound;
    startRun(check);
}

// Both stages start here. The caller sets the stage and, for as left, the links and offsets;
// everything else is filled in below, with a new uuid for each run.
void CheckDialog::startRun(MeasurementCheck check) {
    history::WriteRecord stamp;
    history::stampWrite(stamp, QStringLiteral("qlx4200-toolkit"));
    check.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    check.plan = plan_;
    check.reference = reference_;
    check.user = stamp.user;
    // The operator and the work order as typed or scanned for the session; empty: not given.
    const OnDuty onDuty = setup_.onDuty ? setup_.onDuty() : OnDuty{};
    check.operatorName = onDuty.operatorName;
    check.workOrder = onDuty.workOrder;
    check.station = stamp.station;
    check.toolVersion = stamp.toolVersion;
    check.started = QDateTime::currentDateTimeUtc();
    // Read again because an offset correction may have changed the configuration since the
    // previous run.
    board_.configuration = state::heldBoardConfiguration(deviceState());
    // Copied before check is moved into the run on the next line.
    stage_ = check.stage;
    run_.emplace(std::move(check), board_);
    showPage(pointView_);
    beginPoint();
}

// Serves both the next point and a repeat of the present one, so startPoint must act on the
// current index without advancing it. The run must exist and be unfinished.
void CheckDialog::beginPoint() {
    run_->startPoint(now());
    const double nominal = run_->nominalValue();
    if (setup_.applyInput) {
        setup_.applyInput(nominal);  // the demo board follows the value to apply
    }
    // The index counts from zero: the first of five points is shown as 1 of 5.
    pointView_->showPoint(QStringLiteral("Ponto %1 de %2 · %3")
                              .arg(run_->pointIndex() + 1)
                              .arg(run_->pointCount())
                              .arg(checkStageText(stage_)),
                          QString::number(nominal, 'f', decimals_) + QLatin1Char(' ') + board_.unit,
                          board_.outputUnit);
}

QString CheckDialog::pointStatus(PointProgress progress) const {
    const PointSampler& sampler = run_->sampler();
    switch (progress) {
        case PointProgress::collecting:
            // The count is capped at what the plan asks, since sampling can go on while the
            // indication settles. With 10 samples planned and 13 taken, the text still says 10 of
            // 10.
            return QStringLiteral("Aguardando a indicação estabilizar… (%1)")
                .arg(countedPart(
                    std::min<qsizetype>(sampler.samples().size(), plan_.samplesPerPoint),
                    plan_.samplesPerPoint, QStringLiteral("amostra"), QStringLiteral("amostras")));
        case PointProgress::stable:
            return QStringLiteral("Estável: registre o ponto (Enter)");
        case PointProgress::unstable:
            return QStringLiteral(
                       "Instável: não estabilizou em %1 s; o ponto será registrado "
                       "como instável")
                .arg(plan_.stabilityLimitSeconds);
        case PointProgress::sampleError: {
            // The last sample decides between the sensor error and out of range texts. With no
            // sample at all, out of range is used, which also avoids calling constLast on an empty
            // list.
            const SampleKind kind = sampler.samples().isEmpty()
                                        ? SampleKind::outOfRange
                                        : sampler.samples().constLast().kind;
            return pointVerdictText(kind == SampleKind::sensorError ? PointVerdict::sensorError
                                                                    : PointVerdict::outOfRange) +
                   QStringLiteral(": o ponto será registrado assim");
        }
    }
    return {};
}

void CheckDialog::takeLiveValues() {
    // Polls can also arrive while the plan or the result is on screen; they must not feed a run.
    if (!run_ || run_->finished() || pages_->currentWidget() != pointView_) {
        return;
    }
    const DeviceState& state = deviceState();
    const std::optional<CheckSample> sample =
        checkSampleFromTexts(state.receivedData.value(), state.transmissionData.value(), now());
    if (!sample) {
        return;  // nothing decoded yet
    }
    // The sample goes in first, so the stability fraction and the status text read below already
    // take it into account.
    const PointProgress progress = run_->addSample(*sample);
    // The unit is added only to a real reading; the text of any other kind of sample is shown as
    // it came.
    const QString indication =
        sample->kind == SampleKind::reading
            ? state.receivedData.value().trimmed() + QLatin1Char(' ') + state.unidadeIndicacao
            : state.receivedData.value().trimmed();
    pointView_->showSampling(indication, progress, run_->sampler().stabilityFraction(),
                             pointStatus(progress));
}

void CheckDialog::recordPoint() {
    // A point can be recorded once sampling has reached any outcome, unstable and sample error
    // included, but not while it is still collecting.
    if (!run_ || run_->finished() || run_->sampler().progress() == PointProgress::collecting) {
        return;
    }
    const MeterReading meter = pointView_->meterReading();
    // Tested before the run is touched, so a mistyped output leaves the point unrecorded and its
    // samples in place while the operator corrects the field.
    if (!meter.valid) {
        pointView_->showMeterProblem(
            QStringLiteral("A saída medida não é um número; deixe em branco sem multímetro."));
        pointView_->meterField()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!run_->recordPoint(std::nullopt, meter.value)) {
        return;
    }
    // Recording the last point finishes the run. Otherwise the run must already stand at the next
    // point, which beginPoint then starts.
    if (run_->finished()) {
        finishRun();
    } else {
        beginPoint();
    }
}

void CheckDialog::repeatPoint() {
    if (run_ && !run_->finished()) {
        beginPoint();
    }
}

void CheckDialog::finishRun() {
    // The result has to be taken before the run is dropped. With run_ empty, later polls are
    // ignored and reject closes without asking.
    const MeasurementCheck check = run_->result(QDateTime::currentDateTimeUtc());
    run_.reset();
    QString notice;
    if (setup_.history != nullptr) {
        const history::RecordResult recorded = setup_.history->history().recordCheck(check);
        // There are three outcomes: stored in a pending file for the next opening of the history,
        // not kept at all, or kept, which leaves the notice empty. The pending path is tested
        // first because that case has a message of its own.
        if (!recorded.pendingPath.isEmpty()) {
            notice = QStringLiteral(
                         "ATENÇÃO: esta verificação não entrou no histórico agora "
                         "(%1); guardada em %2 e será incluída na próxima abertura "
                         "do histórico")
                         .arg(recorded.problem, QDir::toNativeSeparators(recorded.pendingPath));
        } else if (!recorded.kept) {
            notice = QStringLiteral("ATENÇÃO: esta verificação NÃO está no histórico (%1)")
                         .arg(recorded.problem);
        }
    }
    // A new as-found check clears the as-left one, so the certificate cannot pair checks from
    // different rounds.
    if (check.stage == CheckStage::asFound) {
        asFound_ = check;
        asLeft_.reset();
    } else {
        asLeft_ = check;
    }
    resultView_->showCheck(check, decimals_,
                           check.stage == CheckStage::asLeft ? asFound_ : std::nullopt);
    // A correction is offered only after an as-found check, and only when the dialog was given a
    // writer. An as-left result therefore leads to no further correction.
    correction_.reset();
    if (check.stage == CheckStage::asFound && setup_.writeOffset) {
        correction_ = offsetCorrection(check, presentOffset());
    }
    resultView_->offerCorrection(correction_, board_.unit);
    resultView_->showNotice(notice);
    showPage(resultView_);
    (correction_ ? resultView_->correctionButton() : resultView_->certificateButton())
        ->setFocus(Qt::OtherFocusReason);
    emit checkFinished(check);
}

void CheckDialog::correctOffset() {
    // Needs an offered correction and the as-found check it came from, and refuses to start a
    // second write while one is pending.
    if (!correction_ || !asFound_ || writing_) {
        return;
    }
    // Taken before the write, because the device state may already hold the new offset when the
    // callback runs.
    const double before = presentOffset();
    const double after = *correction_;
    // Set before the writer is called, because the callback clears it and could run before the
    // call returns. Until it is cleared, reject does nothing.
    writing_ = true;
    resultView_->setBusy(true);
    // Only the text is rounded to the shown decimals: with one decimal, 0.123 appears as 0.1 but
    // is passed to the writer in full.
    resultView_->showNotice(QStringLiteral("Gravando o offset %1 %2 na placa…")
                                .arg(QString::number(after, 'f', decimals_), board_.unit));
    const bool started =
        setup_.writeOffset(after, asFound_->uuid,
                           [self = QPointer<CheckDialog>(this), before, after](
                               bool verified, const QString& writeUuid) {
                               // The answer may come after the dialog is gone, so the callback
                               // holds a QPointer and tests it before touching any member.
                               if (self == nullptr) {
                                   return;
                               }
                               self->writing_ = false;
                               self->resultView_->setBusy(false);
                               // correction_ is kept here, so the same correction can be asked for
                               // again.
                               if (!verified) {
                                   self->resultView_->showNotice(QStringLiteral(
                                       "O offset não foi conferido na placa; veja a página de "
                                       "configuração. A verificação como deixada não foi feita."));
                                   return;
                               }
                               // Ties the new run to the as-found check and to the write between
                               // them, with the offsets on either side. startRun fills in the
                               // rest.
                               MeasurementCheck asLeft;
                               asLeft.stage = CheckStage::asLeft;
                               asLeft.asFoundCheckUuid = self->asFound_->uuid;
                               asLeft.correctionWriteUuid = writeUuid;
                               asLeft.offsetBefore = before;
                               asLeft.offsetAfter = after;
                               self->correction_.reset();
                               self->startRun(asLeft);
                           });
    // No write has begun, so the busy state is undone here instead of in the callback.
    if (!started) {
        writing_ = false;
        resultView_->setBusy(false);
        resultView_->showNotice(
            QStringLiteral("O offset não foi gravado: um envio ou registro está em andamento, "
                           "ou a placa já tem esse offset."));
    }
}

void CheckDialog::saveCertificate() {
    // Only the as-found check is required; asLeft_ is passed as it stands and may be empty.
    if (!asFound_ || !setup_.chooseCertificatePath) {
        return;
    }
    const SaveDialog dialog{QStringLiteral("Salvar o certificado de verificação da placa %1 (PDF)")
                                .arg(displayText(board_.serialNumber)),
                            certificateFileName(board_.serialNumber, QDateTime::currentDateTime()),
                            QStringLiteral("pdf")};
    setup_.chooseCertificatePath(
        this, dialog, [self = QPointer<CheckDialog>(this)](const QString& chosen) {
            // An empty path means nothing was chosen. The dialog may also have been destroyed
            // while the chooser was open.
            if (chosen.isEmpty() || self == nullptr) {
                return;
            }
            const QString path = report::pdfPathFor(chosen);
            const QString problem = report::writeCheckCertificate(
                report::CheckCertificate{self->asFound_, self->asLeft_}, path);
            self->resultView_->showNotice(
                problem.isEmpty() ? QStringLiteral("Certificado gravado em ") + path
                                  : QStringLiteral("O certificado não foi gravado: ") + problem);
        });
}

// Escape, the window's close button and the cancel buttons of the plan and point pages all end up
// here.
void CheckDialog::reject() {
    if (writing_ || asking_) {
        return;  // the correction's write is under way, or the question is open
    }
    // The index equals the number of points recorded so far. At the first point, or with no run,
    // nothing would be lost and the dialog closes at once.
    const bool recorded = run_ && run_->pointIndex() > 0;
    if (!recorded) {
        QDialog::reject();
        return;
    }
    // Blocks a second question while this one is open, since the asker may return before it is
    // answered.
    asking_ = true;
    Question question;
    question.title = QStringLiteral("Cancelar a verificação");
    question.text = QStringLiteral(
                        "%1 ponto(s) já registrado(s) serão descartados e a verificação não "
                        "entra no histórico. Cancelar mesmo assim?")
                        .arg(run_->pointIndex());
    question.buttons = withAccessKeys({QStringLiteral("Descartar"), QStringLiteral("Continuar")});
    // Button 1, which continues the check, answers both Enter and Escape, so discarding takes a
    // deliberate choice.
    question.defaultButton = 1;
    question.escapeButton = 1;
    setup_.ask(this, question, [self = QPointer<CheckDialog>(this)](int button) {
        if (self == nullptr) {
            return;
        }
        self->asking_ = false;
        if (button == 0) {
            self->run_.reset();
            // Calls the base class directly; the override would go through its own tests again.
            self->QDialog::reject();
        }
    });
}

}  // namespace qlx::ui
