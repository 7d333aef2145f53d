#pragma once
// The form in which the goods of a confirmed purchase order are received into the default stock
// location: the date of receipt, each line's received quantity (in packages for a line ordered in
// packages), the serial numbers of serial-tracked goods, and the confirmation, which sends one
// receipt through the detail's state and answers its success message. The confirm button is off
// while the receipt is on its way; a failed receipt leaves everything entered. A view of
// GoodsReceiptState.
#include "core/ui/dialog_answer.h"
#include "models/purchasing/purchase_order.h"
#include "models/stock/stock_location.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

class GoodsReceiptState;
class PurchaseOrderDetailState;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class GoodsReceiptDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GoodsReceiptDialog)

public:
    using Answer = QString; // the success message

    GoodsReceiptDialog(
        PurchaseOrderDetailState &detail, PurchaseOrder order, StockLocation location, QWidget *parent = nullptr);

    std::optional<Answer> answer() const { return m_answer; }
    GoodsReceiptState &state() const { return *m_state; }

    QCoro::Task<void> enterSerialNumbers(qsizetype line);

private:
    QCoro::Task<void> _confirm();
    QCoro::Task<void> _selectDate();
    struct LineViews
    {
        QLineEdit *field = nullptr;
        QLabel *hint = nullptr;
        QLabel *cartonError = nullptr; // under the field: a carton count that makes part of a piece
        QPushButton *serials = nullptr;
    };
    QWidget *buildLine(qsizetype line, QWidget *parent);
    void refresh();
    void showSerialProblems(const QStringList &problems);

    QPointer<PurchaseOrderDetailState> m_detail;
    GoodsReceiptState *m_state = nullptr;
    QList<LineViews> m_lines;
    QPushButton *m_date = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_sending = false;
    std::optional<Answer> m_answer;
};
