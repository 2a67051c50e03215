// The question for who works at the bench and for which work order.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace qlx::ui {

// Who works at the bench and for which work order, as typed or scanned; empty: not given.
struct OnDuty {
    QString operatorName;
    QString workOrder;

    friend bool operator==(const OnDuty&, const OnDuty&) = default;
};

// Asks for the operator and the work order, `current` proposed, without blocking, and calls
// `answered` once: with what was given (both may be empty), or nullopt when it was cancelled.
using OperatorAsker = std::function<void(QWidget* parent, const OnDuty& current,
                                         std::function<void(std::optional<OnDuty>)> answered)>;

inline const QString kOperatorQuestionName = QStringLiteral("operatorQuestion");
inline const QString kOperatorFieldName = QStringLiteral("operatorField");
inline const QString kWorkOrderFieldName = QStringLiteral("workOrderField");

// A box of two fields over `parent`'s window, which it locks until answered. A barcode scanner
// types and sends Enter: Enter in "Operador" moves on to "Ordem de serviço", Enter there
// accepts; Esc cancels.
void operatorDialogAsker(QWidget* parent, const OnDuty& current,
                         std::function<void(std::optional<OnDuty>)> answered);

// "Operador: Ana · OS 4711", either half alone when the other is empty; empty when neither is
// given.
QString onDutyText(const OnDuty& onDuty);

}  // namespace qlx::ui
