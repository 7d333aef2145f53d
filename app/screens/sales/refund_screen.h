#pragma once
// Refunding part or all of a recorded sale: the original bill beside the refund bill; a tap on
// a line asks how much of it comes back, a tap on a discount deducts it from the money returned,
// the shop server prices the refund, and the confirmation posts it with the chosen payment method
// and returns to the sales list. Pushed by the sale detail with the loaded sale; the decisions
// are RefundState's.
#include "models/sales/sale.h"

#include <QCoroTask>
#include <QWidget>

class QPushButton;
class QScrollArea;
class RefundState;
struct PaymentMethod;

namespace core {
class AppScope;
}

class RefundScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefundScreen)

public:
    static constexpr int kTwoColumnWidth = 800; // wider than this: the bills side by side

    RefundScreen(core::AppScope &scope, Sale sale, QWidget *parent = nullptr);
    ~RefundScreen() override;

    RefundState &state() const { return *m_state; }
    bool isTwoColumn() const { return m_twoColumn; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // What a tap on the original bill's line (its position in the sale) does: opens the quantity
    // dialog with what is left to refund of it.
    void _showRefundQuantityDialog(qsizetype line, double maximum);
    void _removeRefundItem(qsizetype line);
    QCoro::Task<void> _submitRefund();

    QCoro::Task<void> _calculateRefund();
    QCoro::Task<void> _showRefundConfirmationDialog();
    QCoro::Task<void> _processRefund(PaymentMethod method, double shownAmount);
    QWidget *_buildOriginalReceipt();
    QWidget *_buildRefundReceipt();
    QString shopName() const;
    void rebuild();

    core::AppScope &m_scope;
    RefundState *m_state = nullptr;
    bool m_twoColumn = false;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_confirm = nullptr;
};
