#pragma once
// One tab of the debt list: every debt (filter bar, selection and bulk payment), the overdue
// debts (red banner) or the debts due within a number of days (orange bar), each as cards with a
// count line and a paging bar. It loads its first page when first shown; a tapped card opens the
// debt's detail. A view of DebtTabState.
#include "providers/debts/debt_list_state.h"
#include "screens/debts/debt_view_kit.h"

#include <QCoroTask>
#include <QWidget>

class KeptWriteBanner;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class DebtTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtTab)

public:
    DebtTab(DebtTabState::Kind kind, core::AppScope &scope, QWidget *parent = nullptr);

    DebtTabState &state() const { return *m_state; }

    QCoro::Task<void> _loadDebts();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> _showFilterDialog();
    QCoro::Task<void> _showBulkPaymentDialog();
    QCoro::Task<void> _resendKept();
    void _applyDaysFilter();
    void _openDetail(qint64 id);

    void buildTop(QVBoxLayout *column);
    void rebuild();
    void rebuildFilterBar();
    void rebuildSummary();
    QWidget *cardOf(const Sale &sale);
    QWidget *selectionBar();
    QWidget *pagingBar();

    core::AppScope &m_scope;
    DebtTabState *m_state = nullptr;
    KeptWriteBanner *m_kept = nullptr;
    bool m_started = false;
    QWidget *m_top = nullptr;
    QHBoxLayout *m_chips = nullptr;
    QToolButton *m_clearButton = nullptr;
    QToolButton *m_filterButton = nullptr;
    QLabel *m_summaryAmount = nullptr;
    QLabel *m_summaryCount = nullptr;
    QLineEdit *m_days = nullptr;
    QPushButton *m_daysButton = nullptr;
    debtview::PageFaces m_faces;
};
