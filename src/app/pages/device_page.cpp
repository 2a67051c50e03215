// The device tab: the board's identity and its configuration as last read.
#include "device_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "display_text.h"
#include "elided_label.h"
#include "global_variables.h"
#include "plain_tool_tip.h"
#include "unsent_changes.h"
#include "value_codecs.h"

namespace qlx::ui {

namespace {

// Lays out the board's identity and configuration as captions with values in three columns, and
// fills them from deviceState(). The constructor creates every label once, keeps pointers to the
// values and ends with refresh, which writes them all. After that only the name follows changes by
// itself, through its subscription; the other values stay as they are until refresh is called
// again. The buttons just emit signals, and whoever receives them reports back through showNotice.
constexpr int kTextPixelSize = 18;
constexpr int kNamePortGap = 10;

// Starts from the widget's own font, so the family is kept and only size and weight change.
QFont pageFont(const QWidget* widget, bool bold) {
    QFont font = widget->font();
    font.setPixelSize(kTextPixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

QLabel* makeText(const QString& text, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text keeps Qt from reading tags in such a text as markup: a name like "<b>x</b>" is
    // shown with its tags.
    label->setTextFormat(Qt::PlainText);  // the board's name, versions and serial number
    label->setFont(pageFont(label, bold));
    return label;
}

// An index outside the catalogue gives an empty text instead of an invalid access: with three
// names, 0 to 2 are found, while -1 and 3 show nothing. The range is checked before the index is
// narrowed to int.
QString catalogueText(const QStringList& catalogue, integer index) {
    return index >= 0 && index < catalogue.size() ? catalogue.at(static_cast<int>(index))
                                                  : QString();
}

}  // namespace

// A value gives way before its caption: on a narrow window it ends with "…" and its tool tip
// holds it whole, so no column's text runs into the next.
ElidedLabel* MenuParteDispositivo::addLine(QVBoxLayout* column, const QString& label,
                                           const QString& objectName) {
    auto* line = new QWidget(this);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeText(label, true, line));
    auto* value = new ElidedLabel(line);
    value->setFont(pageFont(value, false));
    value->setObjectName(objectName);
    // The caption has no stretch and the value has 1, so the spare width goes to the value.
    layout->addWidget(value, 1);
    column->addWidget(line);
    // Together with the stretch at the column's start, the equal one after each line spreads the
    // lines over the height.
    column->addStretch(1);
    return value;
}

MenuParteDispositivo::MenuParteDispositivo(const QString& nomeDaPorta, QWidget* parent)
    : QWidget(parent), nomeDaPorta_(nomeDaPorta) {
    auto* first = new QVBoxLayout;
    auto* second = new QVBoxLayout;
    auto* third = new QVBoxLayout;
    for (QVBoxLayout* column : {first, second, third}) {
        column->addStretch(1);
    }

    // Name line: the selectable name, a gap, then the port, which gives way first.
    auto* nameLine = new QWidget(this);
    auto* nameLayout = new QHBoxLayout(nameLine);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(0);
    nameLayout->addWidget(makeText(QStringLiteral("Nome: "), true, nameLine));
    // Created empty; refresh and the name's subscription fill it. It is a plain QLabel, with the
    // flags below making its text selectable by mouse and keyboard.
    name_ = makeText(QString(), false, nameLine);
    name_->setObjectName(QStringLiteral("deviceName"));
    name_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    nameLayout->addWidget(name_);
    nameLayout->addSpacing(kNamePortGap);
    port_ = new ElidedLabel(nameLine);
    port_->setObjectName(QStringLiteral("devicePort"));
    port_->setFont(pageFont(port_, false));
    nameLayout->addWidget(port_, 1);
    first->addWidget(nameLine);
    first->addStretch(1);

    // addLine appends to its column at once, so the order of these calls is the order on the
    // screen.
    hardwareVersion_ =
        addLine(first, QStringLiteral("Versão de hardware: "), QStringLiteral("hardwareVersion"));
    firmwareVersion_ =
        addLine(first, QStringLiteral("Versão de firmware: "), QStringLiteral("firmwareVersion"));
    serialNumber_ =
        addLine(first, QStringLiteral("Número de série: "), QStringLiteral("serialNumber"));

    second->addWidget(makeText(QStringLiteral("Configurações Atuais:"), true, this));
    second->addStretch(1);
    input_ = addLine(second, QStringLiteral("Entrada: "), QStringLiteral("inputType"));
    output_ = addLine(second, QStringLiteral("Saída: "), QStringLiteral("outputType"));
    offset_ = addLine(second, QStringLiteral("Offset: "), QStringLiteral("offset"));

    // Three blanks keep the third column's lines level with the second's.
    third->addWidget(makeText(QStringLiteral("   "), true, this));
    third->addStretch(1);
    rangeMinimum_ = addLine(third, QStringLiteral("Faixa mínima: "), QStringLiteral("rangeMin"));
    rangeMaximum_ = addLine(third, QStringLiteral("Faixa máxima: "), QStringLiteral("rangeMax"));
    errorSignal_ = addLine(third, QStringLiteral("Sinal de erro: "), QStringLiteral("errorSignal"));
    updateRate_ =
        addLine(third, QStringLiteral("Taxa de atualização: "), QStringLiteral("updateRate"));

    // This board's history, its one-page report and its measurement check.
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, kNamePortGap, 0);
    actions->addStretch(1);
    auto* historyButton = new QPushButton(QStringLiteral("Histórico"), this);
    historyButton->setObjectName(QStringLiteral("historyButton"));
    auto* reportButton = new QPushButton(QStringLiteral("Relatório…"), this);
    reportButton->setObjectName(QStringLiteral("reportButton"));
    // The measurement check against a reference; Alt+V reaches it from anywhere in the window.
    auto* checkButton = new QPushButton(QStringLiteral("&Verificar medição…"), this);
    checkButton->setObjectName(QStringLiteral("checkButton"));
    actions->addWidget(checkButton);
    actions->addWidget(historyButton);
    actions->addWidget(reportButton);
    // The page does none of this work itself; each click is passed on as a signal.
    connect(historyButton, &QPushButton::clicked, this, &MenuParteDispositivo::historyRequested);
    connect(reportButton, &QPushButton::clicked, this, &MenuParteDispositivo::reportRequested);
    connect(checkButton, &QPushButton::clicked, this, &MenuParteDispositivo::checkRequested);
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("deviceNotice"));
    notice_->setTextFormat(Qt::PlainText);
    notice_->setWordWrap(true);
    notice_->hide();

    // The three columns, then the notice and the buttons under them, so the columns' lines
    // stay level.
    auto* page = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    // The stretch gives the columns all the spare height. The hidden notice takes no room, and
    // once shown it stands between the columns and the buttons.
    page->addLayout(row, 1);
    page->addWidget(notice_);
    page->addLayout(actions);
    row->addStretch(1);
    row->addLayout(first);
    row->addStretch(1);
    row->addLayout(second);
    row->addStretch(1);
    row->addLayout(third);
    row->addStretch(1);

    auto& friendlyName = deviceState().nomeAmigavelPLACA;
    // The listener reads the name from deviceState() again instead of keeping a copy. It uses this
    // page's label, so the page holds the subscription as a member.
    nameSubscription_ = friendlyName.listen(
        [this] { name_->setText(displayText(deviceState().nomeAmigavelPLACA.value())); });
    // Must come after all the value labels exist, since refresh writes through their pointers
    // without checking them.
    refresh();
}

// Rewrites every value from the current state, so it can be called any number of times. It leaves
// the notice as it is.
void MenuParteDispositivo::refresh() {
    const DeviceState& state = deviceState();
    name_->setText(displayText(state.nomeAmigavelPLACA.value()));
    // The port is the one given to the constructor, not part of the device state; "COM3" is shown
    // as "[COM3]".
    port_->setFullText(QStringLiteral("[") + nomeDaPorta_ + QStringLiteral("]"));
    hardwareVersion_->setFullText(shownVersion(state.versaoDeHardwarePLACA));
    firmwareVersion_->setFullText(shownVersion(state.versaoDeFirmwarePLACA));
    serialNumber_->setFullText(state.numeroSerialPLACA);
    input_->setFullText(catalogueText(listaNomesDeSensores(), state.tipoDeEntradaPLACA));
    output_->setFullText(catalogueText(listaNomesDeSaidas(), state.tipoDeSaidaPLACA));
    // The board's values in the indication's unit.
    const auto withUnit = [&state](double value) {
        // Without a unit the number stands alone, with no trailing blank; with the unit "bar" it
        // is followed by a space and "bar".
        return state.unidadeIndicacao.isEmpty()
                   ? shortestRealText(value)
                   : shortestRealText(value) + QLatin1Char(' ') + state.unidadeIndicacao;
    };
    offset_->setFullText(withUnit(state.offsetPLACA));
    rangeMinimum_->setFullText(withUnit(state.faixaMinimaPLACA));
    rangeMaximum_->setFullText(withUnit(state.faixaMaximaPLACA));
    errorSignal_->setFullText(shownErrorSignal(state.sinalDeErroPLACA));
    // Only exactly 1 takes the singular: 1 gives "1 segundo", while 0 and 5 give "0 segundos" and
    // "5 segundos".
    updateRate_->setFullText(QString::number(state.tempoDeAmostragemPLACA) +
                             (state.tempoDeAmostragemPLACA == 1 ? QStringLiteral(" segundo")
                                                                : QStringLiteral(" segundos")));
    // The board's sensor limits, which its range must keep within, under the line's own text.
    const QString limits =
        QStringLiteral("Limites do sensor: ") + state::sensorLimitsText(state.tipoDeEntradaPLACA);
    // Runs after the setFullText calls above because it reads their texts back. The whole value
    // stays as the tool tip's first line, so a value cut short on a narrow window can still be
    // read there.
    for (ElidedLabel* line : {input_, rangeMinimum_, rangeMaximum_}) {
        line->setToolTip(plainToolTip(line->fullText() + QLatin1Char('\n') + limits));
    }
}

// Line breaks in the text are kept. The notice stays visible from then on, and a later call
// replaces its text.
void MenuParteDispositivo::showNotice(const QString& text) {
    notice_->setText(displayText(text, LineBreaks::kept));
    notice_->show();
}

}  // namespace qlx::ui
