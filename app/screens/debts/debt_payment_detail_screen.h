#pragma once
// One payment made against debts: its receipt number, type, time and amount, the customer who
// paid, every bill it paid and who recorded it, and its A4 receipt from the print button. A view
// of DebtPaymentDetailState; pushed by the payment list with the payment's id.
#include "screens/debts/debt_view_kit.h"

#include <QCoroTask>
#include <QWidget>

class DebtPaymentDetailState;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class DebtPaymentDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtPaymentDetailScreen)

public:
    DebtPaymentDetailScreen(core::AppScope &scope, qint64 paymentId, QWidget *parent = nullptr);

    DebtPaymentDetailState &state() const { return *m_state; }

private:
    QCoro::Task<void> _loadPaymentDetail();
    QCoro::Task<void> _printPaymentReceipt();

    void rebuild();
    void buildCards(QVBoxLayout *column);

    DebtPaymentDetailState *m_state = nullptr;
    QToolButton *m_print = nullptr;
    debtview::PageFaces m_faces;
};
