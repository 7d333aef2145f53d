#pragma once
// The expenses ("/expenses"): every recorded expense of the chosen category and period as cards
// under a summary of their sum and count, the filter dialog and chips, and the ways to the form
// (to add or edit), the detail and the delete. A view over ExpenseListState.
#include "providers/expenses/expense_list_state.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class KeptWriteBanner;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace core {
class AppScope;
}
namespace listpage {
struct StateFaces;
}

class ExpenseListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseListScreen)

public:
    explicit ExpenseListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ExpenseListScreen() override;

    ExpenseListState &state() { return m_state; }
    // The cards shown, in list order (named "expenseCard").
    QList<QFrame *> cards() const;

    QCoro::Task<void> showFilterDialog();
    QCoro::Task<void> openForm(std::optional<Expense> expense);
    QCoro::Task<void> openDetail(qint64 id);
    QCoro::Task<void> deleteExpense(Expense expense);

private:
    QCoro::Task<void> resendKept();
    void run(QCoro::Task<void> task);
    void refresh();
    void rebuildCards();
    void rebuildChips();
    QFrame *makeCard(const Expense &expense);

    core::AppScope &m_scope;
    ExpenseListState m_state;
    QToolButton *m_filterButton = nullptr;
    std::unique_ptr<listpage::StateFaces> m_faces;
    QLabel *m_sum = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_chips = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QVBoxLayout *m_cardColumn = nullptr;
    QPushButton *m_addButton = nullptr;
    KeptWriteBanner *m_kept = nullptr;
    QList<Expense> m_shown;
};
