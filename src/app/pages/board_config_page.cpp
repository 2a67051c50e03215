// The configuration tab: edits the board's configuration and sends what differs.
#include "board_config_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "busy_cursor.h"
#include "choice_menu.h"
#include "config_read_back.h"
#include "config_transfer.h"
#include "device_config_state.h"
#include "display_text.h"
#include "editing_rules.h"
#include "field_validation.h"
#include "filtered_text.h"
#include "global_variables.h"
#include "plain_tool_tip.h"
#include "sensor_ranges.h"
#include "serial_link.h"
#include "shared_styles.h"
#include "unsent_changes.h"
#include "value_codecs.h"
#include "write_capture.h"

namespace qlx::ui {

namespace {

constexpr int kTextPixelSize = 16;
constexpr int kHintPixelSize = 12;
constexpr int kFieldHeight = 29;

// The size is fixed in both directions, so the layout does not stretch a field. The real-valued
// fields get a new width from realFieldWidth afterwards.
QLineEdit* makeField(const QString& objectName, int width, const QString& initialText,
                     QWidget* parent) {
    auto* field = new QLineEdit(initialText, parent);
    field->setObjectName(objectName);
    QFont fieldFont = field->font();
    fieldFont.setPixelSize(kTextPixelSize);
    field->setFont(fieldFont);
    field->setFixedSize(width, kFieldHeight);
    return field;
}

// Wide enough for the longest text a real-valued field can show (a set range such as
// "-120000.0" included), so no digit is ever hidden; never narrower than the usual 70.
int realFieldWidth(const QLineEdit* field) {
    constexpr int kUsualWidth = 70;
    constexpr int kFrameAndMargins = 14;
    // The sample has the same nine characters as "-120000.0" and is measured in the field's own
    // font, so the font must be set before this is called. A sample 72 pixels wide gives 72 + 14 =
    // 86; one of 50 gives 64, and the usual 70 is used.
    return std::max(
        kUsualWidth,
        field->fontMetrics().horizontalAdvance(QStringLiteral("-888888.8")) + kFrameAndMargins);
}

// A label followed by its control, centred on one line; the label goes into `label`.
QWidget* labelled(const QString& text, QWidget* control, QWidget* parent, QLabel*& label) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The pointer goes out through the reference because showSaveTroubles colours this label
    // later. Adding the control to the layout below also makes the row its parent in place of the
    // page.
    label = sizedLabel(text, kTextPixelSize, row);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

// A range label with its limit hint under it, the field beside the label; the label goes into
// `label`.
QWidget* rangeRow(const QString& text, QLabel* hint, QLineEdit* field, QWidget* parent,
                  QLabel*& label) {
    auto* row = new QWidget(parent);
    auto* layout = new QGridLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(0);
    layout->setVerticalSpacing(0);
    label = sizedLabel(text, kTextPixelSize, row);
    layout->addWidget(label, 0, 0, Qt::AlignVCenter);
    layout->addWidget(field, 0, 1, Qt::AlignVCenter);
    layout->addWidget(hint, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    return row;
}

// Three rows spread evenly over the column's height.
QVBoxLayout* column(std::initializer_list<QWidget*> rows, Qt::Alignment alignment) {
    // Made without a parent: the layout that receives it through addLayout takes ownership. One
    // stretch before the first row and one after each row make four equal gaps for three rows.
    auto* layout = new QVBoxLayout;
    layout->addStretch(1);
    for (QWidget* row : rows) {
        layout->addWidget(row, 0, alignment);
        layout->addStretch(1);
    }
    return layout;
}

// "Motivo" and its field, then the save button, on one line.
QWidget* saveRow(QLineEdit* reason, QPushButton* save, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sizedLabel(QStringLiteral("Motivo: "), kTextPixelSize, row), 0,
                      Qt::AlignVCenter);
    layout->addWidget(reason, 0, Qt::AlignVCenter);
    layout->addSpacing(12);
    layout->addWidget(save, 0, Qt::AlignVCenter);
    return row;
}

// The limits are whole numbers and the fields hold reals, so a limit of -200 is shown as [-200.0].
QString limitHint(integer limit) { return QStringLiteral("[%1.0]").arg(limit); }

void showUnderline(QLineEdit* field, bool valid) {
    // rebuild() calls this for every typed field after each edit, so the style is applied only
    // when the field has no recorded verdict yet or the recorded one differs.
    const QVariant shown = field->property("underlineValid");
    if (!shown.isValid() || shown.toBool() != valid) {
        applyUnderline(field, valid);
    }
}

}  // namespace

MenuParteIndicacao::MenuParteIndicacao(SerialLink& link, QWidget* parent)
    : QWidget(parent), link_(link) {
    // The order matters: setRangeTexts writes through validators that buildLayout creates, and
    // rebuild() uses the controls without checking for null. The closing rebuild() draws the first
    // state, since the listener reacts to later changes of the recording.
    buildLayout();
    setRangeTexts();
    recordingSubscription_ = deviceState().registroEmAndamento.listen([this] { rebuild(); });
    rebuild();
}

void MenuParteIndicacao::buildLayout() {
    DeviceState& state = deviceState();

    inputTypeMenu_ =
        new MenuItemTipoDeEntrada([this](int index) { atualizaVariavelTipoEntrada(index); }, this);
    inputTypeMenu_->setObjectName(QStringLiteral("inputTypeMenu"));
    outputTypeMenu_ =
        new MenuTiposDeSaida([this](int index) { atualizaVariavelTipoSaida(index); }, this);
    outputTypeMenu_->setObjectName(QStringLiteral("outputTypeMenu"));
    errorSignalMenu_ =
        new MenuSinalDeErro([this](int index) { atualizaVariavelSinalErro(index); }, this);
    errorSignalMenu_->setObjectName(QStringLiteral("errorSignalMenu"));

    // The offset, name and update-rate texts are set once here; later rebuilds keep what the
    // user typed. The name starts from the board's name so nothing differs before an edit.
    offsetField_ =
        makeField(QStringLiteral("offsetField"), 70, shortestRealText(state.offsetEditado), this);
    rangeMinimumField_ = makeField(QStringLiteral("rangeMinField"), 70, QString(), this);
    rangeMaximumField_ = makeField(QStringLiteral("rangeMaxField"), 70, QString(), this);
    // Done after makeField has set the font, because the width is measured with it; this replaces
    // the 70 given above.
    for (QLineEdit* field : {offsetField_, rangeMinimumField_, rangeMaximumField_}) {
        field->setFixedWidth(realFieldWidth(field));
    }
    nameField_ = makeField(QStringLiteral("nameField"), 310, state.nomeAmigavelEditado, this);
    samplingTimeField_ = makeField(QStringLiteral("updateRateField"), 35,
                                   QString::number(state.tempoDeAmostragemEditado), this);

    // The two range validators are members because setRangeTexts writes the fields through them
    // whenever the sensor changes. The other three are needed only here, for their filter and
    // their refusal message.
    controladorFaixaMinima_ =
        new FilteringValidator(maskFilter(maskFormatterFMIN()), rangeMinimumField_);
    controladorFaixaMaxima_ =
        new FilteringValidator(maskFilter(maskFormatterFMAX()), rangeMaximumField_);
    watchPastes(new FilteringValidator(maskFilter(maskFormatterOFFSET()), offsetField_),
                offsetField_, QStringLiteral("Offset"));
    watchPastes(controladorFaixaMinima_, rangeMinimumField_, QStringLiteral("Faixa Mínima"));
    watchPastes(controladorFaixaMaxima_, rangeMaximumField_, QStringLiteral("Faixa Máxima"));
    watchPastes(new FilteringValidator(friendlyNameFilter(), nameField_), nameField_,
                QStringLiteral("Nome"));
    watchPastes(new FilteringValidator(maskFilter(maskFormatterTXATT()), samplingTimeField_),
                samplingTimeField_, QStringLiteral("Taxa de atualização"));

    // Each field stores what was typed (or only whether it is valid); then the page is redrawn.
    struct Edit {
        // One row per typed field: the control, the board field whose save trouble an edit clears,
        // and how the text reaches the state. A plain function pointer is enough because the
        // functions capture nothing and are given the state.
        QLineEdit* field;
        BoardField boardField;
        void (*store)(DeviceState&, const QString&);
    };
    // The name has no validity flag, so its text is stored as it is; the other four rows record
    // the verdict on the text.
    const Edit edits[] = {
        {offsetField_, BoardField::offset,
         [](DeviceState& s, const QString& text) {
             s.offsetValido = validateFloat(text, TextFieldOptions::offset);
         }},
        {rangeMinimumField_, BoardField::rangeMinimum,
         [](DeviceState& s, const QString& text) {
             s.faixaMinimaValida = validateFloat(text, TextFieldOptions::minRng);
         }},
        {rangeMaximumField_, BoardField::rangeMaximum,
         [](DeviceState& s, const QString& text) {
             s.faixaMaximaValida = validateFloat(text, TextFieldOptions::maxRng);
         }},
        {nameField_, BoardField::name,
         [](DeviceState& s, const QString& text) { s.nomeAmigavelEditado = text; }},
        {samplingTimeField_, BoardField::samplingTime,
         [](DeviceState& s, const QString& text) {
             s.tempoDeAmostragemValido = validateNatural(text);
         }},
    };
    for (const Edit& edit : edits) {
        // textEdited is emitted for the user's edits and not for setText. Code that sets a text
        // itself must therefore bring the flags and the troubles up to date, as
        // saveOffsetCorrection and revalidateTypedFields do.
        connect(edit.field, &QLineEdit::textEdited, this,
                [this, store = edit.store, boardField = edit.boardField](const QString& text) {
                    DeviceState& s = deviceState();
                    // Stored before rebuild(), which reads the flags. An edit takes back the
                    // failed-send state and the verdict on the last save, but clears the trouble
                    // of its own field alone; the other fields stay marked until they are edited
                    // or saved again.
                    store(s, text);
                    s.falhaNoEnvio = false;
                    forgetSaveVerdict();
                    clearSaveTrouble(boardField);
                    rebuild();
                });
    }

    rangeMinimumHint_ = sizedLabel(QString(), kHintPixelSize, this);
    rangeMinimumHint_->setObjectName(QStringLiteral("rangeMinHint"));
    rangeMaximumHint_ = sizedLabel(QString(), kHintPixelSize, this);
    rangeMaximumHint_->setObjectName(QStringLiteral("rangeMaxHint"));

    saveButton_ = new QPushButton(this);
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    saveButton_->setCursor(Qt::PointingHandCursor);
    connect(saveButton_, &QPushButton::clicked, this, &MenuParteIndicacao::onSavePressed);
    // Why the save is made, kept with its write in the history; may stay empty.
    reasonField_ = makeField(QStringLiteral("reasonField"), 170, QString(), this);
    reasonField_->setMaxLength(200);
    reasonField_->setPlaceholderText(QStringLiteral("opcional"));

    pasteRefusal_ = sizedLabel(QString(), kHintPixelSize, this);
    pasteRefusal_->setObjectName(QStringLiteral("pasteRefusal"));
    pasteRefusal_->setStyleSheet(mainTextStyleSheet(defaultEnabledBorder(false)));
    pasteRefusal_->setAlignment(Qt::AlignCenter);  // one line across the page, never cut
    pasteRefusal_->hide();

    saveTrouble_ = sizedLabel(QString(), kHintPixelSize, this);
    saveTrouble_->setObjectName(QStringLiteral("saveTrouble"));
    saveTrouble_->setStyleSheet(mainTextStyleSheet(defaultEnabledBorder(false)));
    saveTrouble_->setAlignment(Qt::AlignCenter);
    saveTrouble_->setWordWrap(true);
    saveTrouble_->hide();

    unsentChanges_ = sizedLabel(QString(), kHintPixelSize, this);
    unsentChanges_->setObjectName(QStringLiteral("unsentChanges"));
    unsentChanges_->setStyleSheet(mainTextStyleSheet(defaultEnabledBorder(false)));
    unsentChanges_->setAlignment(Qt::AlignCenter);
    unsentChanges_->setWordWrap(true);
    unsentChanges_->hide();

    // Said while a recording runs, when every field and menu is disabled.
    recordingNote_ = sizedLabel(
        QStringLiteral(
            "Gravação do registro em andamento: pare o registro para editar a configuração."),
        kHintPixelSize, this);
    recordingNote_->setObjectName(QStringLiteral("recordingNote"));
    recordingNote_->setAlignment(Qt::AlignCenter);
    recordingNote_->setWordWrap(true);
    recordingNote_->hide();

    notice_ = sizedLabel(QString(), kHintPixelSize, this);
    notice_->setObjectName(QStringLiteral("configNotice"));
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setWordWrap(true);  // a long notice takes lines, never the page's width
    notice_->hide();

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    // The stretch factor gives spare height to the three columns; the message lines below take
    // only what they need, and nothing while hidden.
    page->addLayout(row, 1);
    page->addWidget(recordingNote_);
    page->addWidget(pasteRefusal_);
    page->addWidget(unsentChanges_);
    page->addWidget(saveTrouble_);
    page->addWidget(notice_);
    page->addWidget(buildProfileRow());
    // Returns a reference into fieldLabels_, so labelled() and rangeRow() write the new label
    // straight into its slot. Without the explicit return type the lambda would return a copy of
    // the pointer, which cannot bind to their parameter.
    const auto labelOf = [this](BoardField field) -> QLabel*& {
        return fieldLabels_.at(fieldIndex(field));
    };
    row->addStretch(1);
    row->addLayout(column(
        {labelled(QStringLiteral("Entrada: "), inputTypeMenu_, this, labelOf(BoardField::input)),
         labelled(QStringLiteral("Saída: "), outputTypeMenu_, this, labelOf(BoardField::output)),
         labelled(QStringLiteral("Offset: "), offsetField_, this, labelOf(BoardField::offset))},
        Qt::AlignLeft));
    row->addStretch(1);
    row->addLayout(column({rangeRow(QStringLiteral("Faixa Mínima: "), rangeMinimumHint_,
                                    rangeMinimumField_, this, labelOf(BoardField::rangeMinimum)),
                           rangeRow(QStringLiteral("Faixa Máxima: "), rangeMaximumHint_,
                                    rangeMaximumField_, this, labelOf(BoardField::rangeMaximum)),
                           labelled(QStringLiteral("Sinal de erro: "), errorSignalMenu_, this,
                                    labelOf(BoardField::errorSignal))},
                          Qt::AlignLeft));
    row->addStretch(1);
    row->addLayout(
        column({labelled(QStringLiteral("Nome: "), nameField_, this, labelOf(BoardField::name)),
                labelled(QStringLiteral("Taxa de atualização (segundos): "), samplingTimeField_,
                         this, labelOf(BoardField::samplingTime)),
                saveRow(reasonField_, saveButton_, this)},
               Qt::AlignRight));
    row->addStretch(1);

    // Tab follows the page as it is read, row by row across the three columns, not the order
    // in which the controls were made.
    QWidget* const readingOrder[] = {inputTypeMenu_,  rangeMinimumField_, nameField_,
                                     outputTypeMenu_, rangeMaximumField_, samplingTimeField_,
                                     offsetField_,    errorSignalMenu_,   reasonField_,
                                     saveButton_};
    // Each call puts one widget directly after another, so the chain is built pair by pair from
    // the front: inputTypeMenu_ to rangeMinimumField_, then on to nameField_, and so forth up to
    // saveButton_.
    for (std::size_t index = 1; index < std::size(readingOrder); ++index) {
        QWidget::setTabOrder(readingOrder[index - 1], readingOrder[index]);
    }
    // Enter in a field saves as the button does (which does nothing when nothing can be sent).
    for (QLineEdit* field : {offsetField_, rangeMinimumField_, rangeMaximumField_, nameField_,
                             samplingTimeField_, reasonField_}) {
        connect(field, &QLineEdit::returnPressed, this, &MenuParteIndicacao::onSavePressed);
    }
}

void MenuParteIndicacao::watchPastes(FilteringValidator* validator, QLineEdit* field,
                                     const QString& label) {
    // Told from inside the field's own validation: the page is brought up to date afterwards.
    validator->setRefusalListener([this, field, label](const QString& refusal) {
        // An empty refusal means the field accepted its text, which withdraws the message only if
        // this same field caused it. After a refused paste in Offset, typing in Nome leaves the
        // Offset message standing.
        if (refusal.isEmpty() && pasteRefusedField_ != field) {
            return;
        }
        // One refusal is remembered at a time; a refusal in another field replaces it, and the
        // next rebuild() then marks that field instead.
        pasteRefusedField_ = refusal.isEmpty() ? nullptr : field;
        pasteRefusal_->setText(
            refusal.isEmpty() ? QString() : displayText(label + QStringLiteral(": ") + refusal));
        // Queued, so the restyling waits until the validator has returned to its field. With the
        // page as context object, the call is dropped if the page is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
}

void MenuParteIndicacao::setRangeTexts() {
    const DeviceState& state = deviceState();
    // Shows the edited range, not the possible one; the possible limits appear in the hints that
    // rebuild() fills.
    controladorFaixaMinima_->setProgramText(shortestRealText(state.faixaMinimaEditada));
    controladorFaixaMaxima_->setProgramText(shortestRealText(state.faixaMaximaEditada));
}

void MenuParteIndicacao::atualizaVariavelTipoEntrada(int index) {
    // Must come before setRangeTexts, which reads the edited range from the state as this call
    // leaves it.
    state::changeEditedInputType(index);
    setRangeTexts();
    deviceState().falhaNoEnvio = false;
    forgetSaveVerdict();
    // The range goes with the sensor.
    for (const BoardField field :
         {BoardField::input, BoardField::rangeMinimum, BoardField::rangeMaximum}) {
        clearSaveTrouble(field);
    }
    rebuild();
}

void MenuParteIndicacao::atualizaVariavelTipoSaida(int index) {
    DeviceState& state = deviceState();
    // Unlike the input type, the output type leaves the range texts alone, so only its own trouble
    // is cleared.
    state.tipoDeSaidaEditado = index;
    state.falhaNoEnvio = false;
    forgetSaveVerdict();
    clearSaveTrouble(BoardField::output);
    rebuild();
}

void MenuParteIndicacao::atualizaVariavelSinalErro(int index) {
    DeviceState& state = deviceState();
    state.sinalDeErroEditado = index;
    state.falhaNoEnvio = false;
    forgetSaveVerdict();
    clearSaveTrouble(BoardField::errorSignal);
    rebuild();
}

QString MenuParteIndicacao::saveButtonLabel() const {
    // The first match wins: a send under way hides an earlier failure, and a failure hides the
    // plain "Salvar". validateChanges() is true when there is nothing to send.
    if (envioEmAndamento_) {
        return QStringLiteral("Enviando Configs.");
    }
    if (deviceState().falhaNoEnvio) {
        return QStringLiteral("Erro. Tente Novamente");
    }
    if (validateChanges()) {
        // Nothing to send, but what the board holds is not known: never "Configurado".
        return boardUnknown_ ? QStringLiteral("Não conferido") : QStringLiteral("Configurado");
    }
    return QStringLiteral("Salvar");
}

void MenuParteIndicacao::rebuild() {
    // Redraws the page from the device state and the members. It writes no text into the edit
    // fields, so it can run on each keystroke without disturbing what is being typed.
    const DeviceState& state = deviceState();
    // Nothing changes under a send: the values being sent stay on screen as they are.
    const bool editable =
        !state.registroEmAndamento.value() && !envioEmAndamento_ && !readingBoard_;

    rangeMinimumHint_->setText(limitHint(state.faixaMinimaPossivel));
    rangeMaximumHint_->setText(limitHint(state.faixaMaximaPossivel));

    // A field counts as good only if its text is valid and the last save left no trouble on it. A
    // valid offset that the board did not take therefore stays marked until it is edited or a new
    // save begins.
    const auto saved = [this](BoardField field) {
        return saveTroubles_.at(fieldIndex(field)).isEmpty();
    };
    showUnderline(offsetField_, state.offsetValido && saved(BoardField::offset));
    showUnderline(rangeMinimumField_, state.faixaMinimaValida && saved(BoardField::rangeMinimum));
    showUnderline(rangeMaximumField_, state.faixaMaximaValida && saved(BoardField::rangeMaximum));
    showUnderline(nameField_, saved(BoardField::name));
    showUnderline(samplingTimeField_,
                  state.tempoDeAmostragemValido && saved(BoardField::samplingTime));
    // Comes after the general pass on purpose: the text left in the field may be valid, and the
    // refused paste still has to show.
    if (pasteRefusedField_ != nullptr) {
        showUnderline(pasteRefusedField_, false);
    }
    pasteRefusal_->setVisible(pasteRefusedField_ != nullptr);

    for (ChoiceMenu* menu : {inputTypeMenu_, outputTypeMenu_, errorSignalMenu_}) {
        menu->refresh();
        menu->setEnabled(editable);
    }
    for (QLineEdit* field : {offsetField_, rangeMinimumField_, rangeMaximumField_, nameField_,
                             samplingTimeField_, reasonField_}) {
        field->setEnabled(editable);
    }
    openProfileButton_->setEnabled(editable);
    recordingNote_->setVisible(state.registroEmAndamento.value());
    // Offered only while the last read-back left values unknown; a plausible new read hides it
    // again.
    readAgainButton_->setVisible(boardUnknown_);
    readAgainButton_->setEnabled(editable);

    const QString unsent = state::unsentChangesLine(state);
    unsentChanges_->setText(unsent);
    unsentChanges_->setVisible(!unsent.isEmpty());
    const std::pair<QLineEdit*, BoardField> typedFields[] = {
        {offsetField_, BoardField::offset},
        {rangeMinimumField_, BoardField::rangeMinimum},
        {rangeMaximumField_, BoardField::rangeMaximum},
        {samplingTimeField_, BoardField::samplingTime}};
    for (const auto& [field, boardField] : typedFields) {
        field->setToolTip(plainToolTip(fieldLabel(boardField) + QStringLiteral(": ") +
                                       state::fieldLimitsText(state, boardField)));
    }

    // The rule's green says "nothing to send"; while the board's values are not known it would
    // say more than that, so the button wears the warning colour then.
    const ButtonColour rule = setProgramButtomColor(state.falhaNoEnvio);
    const QColor colour =
        buttonColour(boardUnknown_ && rule == ButtonColour::green ? ButtonColour::red : rule);
    saveButton_->setText(saveButtonLabel());
    // A new style sheet makes Qt work out the button's style again, so it is set only when the
    // colour changes. On the first run the property is unset and yields an invalid colour, which
    // differs from any valid one.
    if (saveButton_->property("colour").value<QColor>() != colour) {
        saveButton_->setProperty("colour", colour);
        // The focus border is one pixel thicker and its padding one pixel smaller, 2 + 7 = 1 + 8
        // and 2 + 17 = 1 + 18, so the button keeps its size when it gains focus.
        saveButton_->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; color: %1; font-size: %2px;"
                           " border-radius: 4px; padding: 8px 18px; background: transparent; }"
                           " QPushButton:focus { border-width: 2px; padding: 7px 17px; }"
                           " QPushButton:pressed { background: palette(midlight); }")
                .arg(colour.name(QColor::HexArgb))
                .arg(kTextPixelSize));
    }
}

void MenuParteIndicacao::showWriteOutcome(const ConfigWriteOutcome& outcome) {
    for (const BoardField field : kAllBoardFields) {
        // Each field is overwritten, so nothing remains of an earlier save. If the offset was
        // planned and acknowledged but its reading is missing, it counts as unverified, and the
        // page says "Não conferido" rather than "Não gravado" about it.
        saveTroubles_.at(fieldIndex(field)) = fieldTrouble(outcome, field);
        // Written, by its acknowledgement, but not read back: not known either way.
        unverified_.at(fieldIndex(field)) = outcome.planned(field) &&
                                            outcome.of(field) == FieldVerification::notRead &&
                                            outcome.acks.acknowledged(field);
    }
    boardUnknown_ = outcome.anyNotRead();
    // Needs both arrays complete, so it follows the loop.
    showSaveTroubles();
    // Three cases in this order: everything confirmed, something that could not be read, and, as
    // the rest, a complete read-back that shows other values than those sent. The middle case must
    // come before the last, which claims to know what the board holds.
    if (outcome.verified()) {
        verification_->setText(
            QStringLiteral("A placa tem o que foi enviado (conferido lendo de "
                           "volta)"));
        verification_->setStyleSheet(
            mainTextStyleSheet(buttonColour(setProgramButtomColor(false))));
    } else if (outcome.anyNotRead()) {
        verification_->setText(QStringLiteral("Não conferido: a leitura de volta falhou"));
        verification_->setStyleSheet(mainTextStyleSheet(defaultEnabledBorder(false)));
    } else {
        verification_->setText(
            QStringLiteral("Conferido lendo de volta: a placa não tem o que foi "
                           "enviado"));
        verification_->setStyleSheet(mainTextStyleSheet(defaultEnabledBorder(false)));
    }
    verification_->show();
}

void MenuParteIndicacao::clearSaveTrouble(BoardField field) {
    QString& trouble = saveTroubles_.at(fieldIndex(field));
    // The mark goes together with the text, but the labels are redrawn only if there was a text to
    // remove, which spares that work on ordinary keystrokes.
    unverified_.at(fieldIndex(field)) = false;
    if (!trouble.isEmpty()) {
        trouble.clear();
        showSaveTroubles();
    }
}

void MenuParteIndicacao::showSaveTroubles() {
    // Sorts the troubles into two groups, since a field the board did not take and a field nobody
    // could read back need different words. One of each gives "Não gravado na placa: " with the
    // first field and its trouble in brackets, then ". Não conferido na placa: " with the second
    // field's name.
    QStringList troubles;
    QStringList unverified;
    for (const BoardField field : kAllBoardFields) {
        const QString& trouble = saveTroubles_.at(fieldIndex(field));
        QLabel* label = fieldLabels_.at(fieldIndex(field));
        // An empty style sheet gives the label back its inherited colour, so the same pass marks
        // new troubles and unmarks settled ones.
        label->setStyleSheet(
            trouble.isEmpty()
                ? QString()
                : QStringLiteral("color: %1;").arg(defaultEnabledBorder(false).name()));
        if (trouble.isEmpty()) {
            continue;
        }
        // Only the name is listed here; the group's heading already says what is wrong.
        if (unverified_.at(fieldIndex(field))) {
            unverified << fieldLabel(field);
        } else {
            troubles << QStringLiteral("%1 (%2)").arg(fieldLabel(field), trouble);
        }
    }
    QStringList lines;
    if (!troubles.isEmpty()) {
        lines << QStringLiteral("Não gravado na placa: ") + troubles.join(QStringLiteral("; "));
    }
    if (!unverified.isEmpty()) {
        lines << QStringLiteral("Não conferido na placa: ") + unverified.join(QStringLiteral(", "));
    }
    saveTrouble_->setText(displayText(lines.join(QStringLiteral(". "))));
    saveTrouble_->setVisible(!lines.isEmpty());
}

void MenuParteIndicacao::showNotice(const QString& text) {
    notice_->setText(displayText(text, LineBreaks::kept));
    notice_->show();
}

void MenuParteIndicacao::withdrawNotice(const QString& text) {
    // The label holds the converted text, so the given text goes through the same conversion
    // before the comparison. A newer notice with other words stays on screen.
    if (!text.isEmpty() && notice_->text() == displayText(text, LineBreaks::kept)) {
        notice_->hide();
    }
}

bool MenuParteIndicacao::saveBlocked() const {
    // A prepared plan lifts only the rule that there must be changes to send. A recording, a
    // running send, a board read or an open question blocks a save in either case.
    return deviceState().registroEmAndamento.value() || envioEmAndamento_ || readingBoard_ ||
           confirmingOnDuty_ || (validateChanges() && !profilePlan_);
}

void MenuParteIndicacao::onSavePressed() {
    if (saveBlocked()) {
        // While the question is open, its answer still needs the plan, so a second press must not
        // drop it. In the other blocked cases the plan is discarded, or a later press would send
        // it unasked.
        if (!confirmingOnDuty_) {
            profilePlan_.reset();
        }
        return;
    }
    if (!confirmOnDuty_) {
        beginSave();
        return;
    }
    // Set before asking, because the answer may come at once: set afterwards, it would stay true
    // with no answer left to clear it, and every later save would be blocked.
    confirmingOnDuty_ = true;
    // The answer may arrive after the page is gone, so the callback holds a guarded pointer that
    // turns null instead of a plain one.
    confirmOnDuty_([self = QPointer<MenuParteIndicacao>(this)](bool proceed) {
        if (self.isNull()) {
            return;
        }
        // Cleared before beginSave(), whose own saveBlocked() check would otherwise refuse the
        // save that was just approved.
        self->confirmingOnDuty_ = false;
        if (!proceed) {
            // Cancelled: nothing is sent, and whoever waits for this save hears it is over.
            self->profilePlan_.reset();
            // The check is taken out before the signals go, so a listener that starts another
            // correction does not find the old one. Only a save that carried a check reports a
            // settled correction; saveSettled follows in both cases.
            if (!std::exchange(self->correctionCheckUuid_, {}).isEmpty()) {
                emit self->offsetCorrectionSettled(false, {});
            }
            emit self->saveSettled();
            return;
        }
        self->beginSave();
    });
}

void MenuParteIndicacao::beginSave() {
    // The board may have gone, or a recording started, while the question was open.
    if (saveBlocked()) {
        profilePlan_.reset();
        correctionCheckUuid_.clear();
        return;
    }
    notice_->hide();
    verification_->hide();
    // The marks of the previous save go before the new one starts, and the labels are redrawn at
    // once.
    saveTroubles_.fill(QString());
    unverified_.fill(false);
    showSaveTroubles();
    // From here until the reply arrives saveBlocked() answers true, so another press during the
    // delay or the transfer starts no second send. It must precede rebuild(), which shows the
    // sending label and disables the fields from it.
    envioEmAndamento_ = true;
    sendingCursor_ = std::make_shared<BusyCursor>();
    rebuild();
    // Wait first so the "sending" label is drawn before the transfer starts.
    QTimer::singleShot(sendDelay_, this, &MenuParteIndicacao::startSend);
}

void MenuParteIndicacao::startSend() {
    // Behind whatever the link is doing, a polling tick included. Every field is read back
    // there, and what the board holds is taken over here.
    const ConfigSendPlan plan =
        profilePlan_ ? *std::exchange(profilePlan_, std::nullopt) : state::planConfigSave();
    // The profile the edits came from names this save in the history, and no later one; an
    // offset correction is named by its check instead, and leaves the profile to the next save.
    const QString checkUuid = std::exchange(correctionCheckUuid_, {});
    // Only the branch taken is evaluated: without a check, savedProfile_ is moved into this record
    // and left empty; with one, it is not touched.
    history::WriteSource source{
        QStringLiteral("qlx4200-toolkit"),
        checkUuid.isEmpty() ? std::exchange(savedProfile_, {}) : ProfileOrigin{}, checkUuid};
    // Asked at the moment of sending, so the record carries an answer given to the question just
    // before. Without the callback, operator and work order keep their defaults.
    if (currentOnDuty_) {
        const OnDuty onDuty = currentOnDuty_();
        source.operatorName = onDuty.operatorName;
        source.workOrder = onDuty.workOrder;
    }
    source.reason = reason();
    // Both functions hold their own copy of the plan: the first writes it on the link's thread,
    // the second needs the same plan to interpret the replies.
    link_.request(
        this, [plan](LinkJob& job) { return wire::writeAndVerifyPlan(job.link(), plan); },
        [this, plan, source](const ConfigSaveReplies& replies) {
            // Comes first because the later steps use its result: the outcome feeds the page and
            // the history, and the board's identity and validateChanges() are read from the state
            // after this call.
            const ConfigWriteOutcome outcome = state::applyConfigWrite(plan, replies);
            showWriteOutcome(outcome);
            const history::RecordResult recorded = history::recordWrite(
                history_, source, outcome, state::boardIdentity(deviceState()));
            if (!recorded.kept && !recorded.problem.isEmpty()) {
                showNotice(history::notKeptWarning(recorded));
            }
            // The reason went with this write; one not verified may be tried again with it.
            if (outcome.verified() && reason() == source.reason) {
                reasonField_->clear();
            }
            // Cleared before rebuild() and the signals, so the fields are enabled again and a
            // listener of saveSettled can start the next save.
            envioEmAndamento_ = false;
            sendingCursor_.reset();
            // What still differs after the board's values were taken over did not get through.
            // With an offset of 2.5 on the page and 1.0 still held for the board,
            // validateChanges() is false, so the button reads "Erro. Tente Novamente".
            deviceState().falhaNoEnvio = !validateChanges();
            rebuild();
            if (!source.checkUuid.isEmpty()) {
                // An empty identifier tells the listener that the history did not keep this write,
                // even if the board took it.
                emit offsetCorrectionSettled(outcome.verified(),
                                             recorded.kept ? recorded.writeUuid : QString());
            }
            emit saveSettled();
        });
}

void MenuParteIndicacao::forgetSaveVerdict() {
    // That the board's values are not known stays true through any edit.
    if (!boardUnknown_) {
        verification_->hide();
    }
}

void MenuParteIndicacao::revalidateTypedFields() {
    DeviceState& s = deviceState();
    // Judges the texts on screen instead of waiting for an edit. The name is left out because it
    // has no validity flag.
    s.offsetValido = validateFloat(offsetField_->text(), TextFieldOptions::offset);
    s.faixaMinimaValida = validateFloat(rangeMinimumField_->text(), TextFieldOptions::minRng);
    s.faixaMaximaValida = validateFloat(rangeMaximumField_->text(), TextFieldOptions::maxRng);
    s.tempoDeAmostragemValido = validateNatural(samplingTimeField_->text());
}

void MenuParteIndicacao::readBoardAgain() {
    if (deviceState().registroEmAndamento.value() || envioEmAndamento_ || readingBoard_) {
        return;
    }
    // Keeps the fields disabled and saves blocked until the reply, so no edit can slip in between
    // the read and the merge in showBoardRead.
    readingBoard_ = true;
    sendingCursor_ = std::make_shared<BusyCursor>();
    verification_->setText(QStringLiteral("Lendo a placa…"));
    verification_->setStyleSheet(QString());
    verification_->show();
    rebuild();
    // The decoding also runs on the link's thread; the page receives the finished result and
    // merges it into the state.
    link_.request(
        this, [](LinkJob& job) { return decodeConfigRead(wire::readConfigReplies(job.link())); },
        [this](const ConfigRead& read) {
            // Reset on a failed read as well, since showBoardRead can return early and the page
            // has to become editable again either way.
            readingBoard_ = false;
            sendingCursor_.reset();
            showBoardRead(read);
            rebuild();
        });
}

void MenuParteIndicacao::showBoardRead(const ConfigRead& read) {
    const QString failed = QStringLiteral("Não conferido: a leitura da placa falhou de novo");
    // An implausible read changes no state: the edits stay, and so does boardUnknown_, which keeps
    // the read-again button on screen.
    if (!read.plausible) {
        verification_->setText(failed);
        verification_->setStyleSheet(mainTextStyleSheet(defaultEnabledBorder(false)));
        return;
    }
    DeviceState& s = deviceState();
    // The read takes the board's values over; the page's edits not yet sent stay as they are.
    const FieldValues edited = state::editedConfiguration(s);
    state::applyConfigRead(read);
    // Puts back the edits copied before the read. If the page shows an offset of 2.0 and the board
    // answers 1.5, the state then holds 1.5 for the board and 2.0 as the edit, and the offset is
    // listed below as differing.
    for (const BoardField field : kAllBoardFields) {
        state::setEditedValue(s, field, edited[field]);
    }
    updateIndicationOutputMaxMin(false);
    // The edits were written back into the state without passing through the fields' handlers, so
    // the flags are worked out again from the texts.
    revalidateTypedFields();
    // The board's values are known again, so the failed-send state and the marks of the last save
    // no longer apply.
    boardUnknown_ = false;
    s.falhaNoEnvio = false;
    saveTroubles_.fill(QString());
    unverified_.fill(false);
    showSaveTroubles();

    QStringList differing;
    // Compared after the edits are restored; earlier, the page's own changes would be missing from
    // the comparison.
    for (const BoardField field : state::differingFields(s)) {
        differing << fieldLabel(field);
    }
    if (differing.isEmpty()) {
        verification_->setText(QStringLiteral("Placa lida: tem o que a página mostra"));
        verification_->setStyleSheet(
            mainTextStyleSheet(buttonColour(setProgramButtomColor(false))));
    } else {
        verification_->setText(QStringLiteral("Placa lida: difere da página em ") +
                               differing.join(QStringLiteral(", ")));
        verification_->setStyleSheet(mainTextStyleSheet(buttonColour(ButtonColour::orangeAccent)));
    }
}

bool MenuParteIndicacao::saveEdits() {
    onSavePressed();
    // True when a send is on its way or the question is waiting for its answer, including one that
    // was already running before this call. A save cancelled within the question itself gives
    // false.
    return envioEmAndamento_ || confirmingOnDuty_;
}

void MenuParteIndicacao::proposeReason(const QString& reason) {
    // A reason the user typed is kept; a field with nothing but spaces counts as empty.
    if (reasonField_->text().trimmed().isEmpty()) {
        reasonField_->setText(reason);
    }
}

QString MenuParteIndicacao::reason() const { return reasonField_->text().trimmed(); }

bool MenuParteIndicacao::saveOffsetCorrection(double offset, const QString& checkUuid) {
    DeviceState& state = deviceState();
    if (state.registroEmAndamento.value() || envioEmAndamento_ || readingBoard_) {
        return false;
    }
    // Compared with what the board holds, not with the edit on the page: an offset already typed
    // but not yet sent still counts as something to write.
    const FieldValues held = state::heldBoardConfiguration(state);
    if (!valuesDiffer(FieldValue{offset}, held[BoardField::offset])) {
        return false;  // nothing to write
    }
    state.offsetEditado = offset;
    // Validated as the same text the field will show, so the flag and the display agree.
    state.offsetValido = validateFloat(shortestRealText(offset), TextFieldOptions::offset);
    if (!state.offsetValido) {
        return false;
    }
    // setText does not emit textEdited, so the trouble of this field is cleared by hand below.
    offsetField_->setText(shortestRealText(offset));
    clearSaveTrouble(BoardField::offset);
    // Names the offset alone, so other edits on the page stay unsent. The type is given explicitly
    // so that the value is stored as a double.
    ConfigSendPlan plan;
    plan.of(BoardField::offset).emplace(std::in_place_type<double>, offset);
    // Plan and check must be in place before onSavePressed(): the plan gets past the rule about
    // changes and replaces planConfigSave() in startSend, and the check names the write in the
    // history.
    profilePlan_ = plan;
    correctionCheckUuid_ = checkUuid;
    onSavePressed();
    // Asking who is on duty first counts as started: the answer sends it, or forgets its check.
    const bool started = envioEmAndamento_ || confirmingOnDuty_;
    // A save that did not start must not leave its check behind, or the next ordinary save would
    // be recorded under it.
    if (!started) {
        correctionCheckUuid_.clear();
    }
    return started;
}

}  // namespace qlx::ui
