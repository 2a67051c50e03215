// The question for who works at the bench and for which work order.
#include "operator_question.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "display_text.h"

namespace qlx::ui {

namespace {

// Long enough for any badge or order number a scanner reads; a stray scan stays on one line.
constexpr int kLongestEntry = 80;

// The length limit also cuts the proposed `text`, not only what is typed. The placeholder shows
// just while the field is empty.
QLineEdit* entryField(const QString& objectName, const QString& text, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(objectName);
    field->setMaxLength(kLongestEntry);
    field->setPlaceholderText(QStringLiteral("não informado"));
    field->setMinimumWidth(260);
    return field;
}

// Enter belongs to the fields: a scanner's Enter ends a field, and only the last one answers.
class ScannerDialog : public QDialog {
  public:
    using QDialog::QDialog;

  protected:
    // A line edit emits returnPressed and still lets the key go on to the dialog, where QDialog
    // would press its default button. Swallowing it here keeps the first field's Enter from
    // answering. Other keys, Esc among them, keep QDialog's handling.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

}  // namespace

// Returns at once; the answer comes through the finished signal. Enter in the last field and the
// confirm button both end in accept(), while Esc, the cancel button and closing the box end in
// reject(). `current` is copied into the fields and is not needed after the call.
void operatorDialogAsker(QWidget* parent, const OnDuty& current,
                         std::function<void(std::optional<OnDuty>)> answered) {
    auto* box = new ScannerDialog(parent != nullptr ? parent->window() : nullptr);
    box->setObjectName(kOperatorQuestionName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Operador e ordem de serviço"));
    box->setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(box);

    auto* text = new QLabel(
        QStringLiteral("Quem trabalha nesta sessão e para qual ordem de serviço? Ambos podem "
                       "ficar em branco."),
        box);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    column->addWidget(text);

    auto* form = new QFormLayout;
    auto* operatorField = entryField(kOperatorFieldName, current.operatorName, box);
    auto* workOrderField = entryField(kWorkOrderFieldName, current.workOrder, box);
    form->addRow(QStringLiteral("&Operador:"), operatorField);
    form->addRow(QStringLiteral("O&rdem de serviço:"), workOrderField);
    column->addLayout(form);

    auto* buttons = new QDialogButtonBox(box);
    QPushButton* confirm =
        buttons->addButton(QStringLiteral("&Confirmar"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    // A push button inside a dialog is auto-default unless told otherwise and would then react to
    // Enter while it has the focus.
    for (QPushButton* button : {confirm, cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    column->addWidget(buttons);

    QObject::connect(operatorField, &QLineEdit::returnPressed, workOrderField, [workOrderField] {
        workOrderField->setFocus(Qt::TabFocusReason);
        // Selecting the proposed order lets the next scan replace it: with "4711" in the field, a
        // scan of "4712" gives "4712" and not "47114712".
        workOrderField->selectAll();
    });
    QObject::connect(workOrderField, &QLineEdit::returnPressed, box, &QDialog::accept);
    QObject::connect(confirm, &QPushButton::clicked, box, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, box, &QDialog::reject);
    // The fields can still be read here, because the box is deleted only after finished has been
    // emitted.
    QObject::connect(
        box, &QDialog::finished, box,
        [operatorField, workOrderField, answered = std::move(answered)](int result) {
            if (result != QDialog::Accepted) {
                answered(std::nullopt);
                return;
            }
            // Trimming makes an entry of blanks count as not given.
            answered(OnDuty{operatorField->text().trimmed(), workOrderField->text().trimmed()});
        });
    // As with the order, the first scan replaces the proposed name.
    operatorField->selectAll();
    operatorField->setFocus(Qt::OtherFocusReason);
    box->show();
    // A scanner types into the active window, so the box has to be that window.
    box->activateWindow();
}

QString onDutyText(const OnDuty& onDuty) {
    QStringList parts;
    if (!onDuty.operatorName.isEmpty()) {
        parts << QStringLiteral("Operador: ") + onDuty.operatorName;
    }
    if (!onDuty.workOrder.isEmpty()) {
        parts << QStringLiteral("OS ") + onDuty.workOrder;
    }
    // The separator comes from the join alone, so a single half carries none: an order "4711"
    // without a name gives "OS 4711".
    return displayText(parts.join(QStringLiteral(" · ")));
}

}  // namespace qlx::ui
