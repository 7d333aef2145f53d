#pragma once
// The back office's debt payments ("/debt-payments"): one page of 50 payment records with a type
// and date filter (chips under the title bar), opening one in its detail. A view of
// DebtPaymentListState.
#include "screens/debts/debt_view_kit.h"

#include <QCoroTask>
#include <QWidget>

class DebtPaymentListState;
class QHBoxLayout;
class QToolButton;

namespace core {
class AppScope;
}

class DebtPaymentListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtPaymentListScreen)

public:
    explicit DebtPaymentListScreen(core::AppScope &scope, QWidget *parent = nullptr);

    DebtPaymentListState &state() const { return *m_state; }

private:
    QCoro::Task<void> _loadPayments();
    QCoro::Task<void> _showFilterDialog();

    void rebuild();
    QWidget *paymentCard(const QJsonObject &payment);
    QWidget *pagingBar();

    core::AppScope &m_scope;
    DebtPaymentListState *m_state = nullptr;
    QToolButton *m_clear = nullptr;
    QToolButton *m_filter = nullptr;
    QWidget *m_chipStrip = nullptr;
    QHBoxLayout *m_chips = nullptr;
    debtview::PageFaces m_faces;
};
