#pragma once
// One debt, a sale made on credit: its bill, customer, lines, totals and payments, a payment of
// it, its A4 invoice and dot-matrix form, and its sale's goods document. A view of
// DebtDetailState; pushed by the debt list with the debt's id.
#include "screens/debts/debt_view_kit.h"

#include <QCoroTask>
#include <QWidget>

class DebtDetailState;
class PageScaffold;
class QPushButton;
class QToolButton;
class KeptWriteBanner;
class QVBoxLayout;

namespace core {
class AppScope;
}

class DebtDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtDetailScreen)

public:
    DebtDetailScreen(core::AppScope &scope, qint64 debtId, QWidget *parent = nullptr);

    DebtDetailState &state() const { return *m_state; }

private:
    QCoro::Task<void> _loadDebtDetails();
    QCoro::Task<void> _showPaymentDialog(double amount);
    QCoro::Task<void> _resendKept();
    QCoro::Task<void> _printPdf();
    QCoro::Task<void> _printDotMatrix();
    QCoro::Task<void> _navigateToDocument();

    void rebuild();
    void rebuildActions();
    void buildCards(QVBoxLayout *column);
    QCoro::Task<void> print(bool invoice);

    DebtDetailState *m_state = nullptr;
    PageScaffold *m_scaffold = nullptr;
    QToolButton *m_document = nullptr;
    QToolButton *m_pdf = nullptr;
    QToolButton *m_dotMatrix = nullptr;
    debtview::PageFaces m_faces;
    QPushButton *m_pay = nullptr;
    KeptWriteBanner *m_kept = nullptr;
};
