#pragma once
// One expense: a header in its category's colour, its details, the receipt picture (tap for the
// full-size view, which zooms and pans) and who recorded it and when; from here it is edited or
// deleted. Closes with true after a delete. A view over ExpenseDetailState.
#include "providers/expenses/expense_detail_state.h"

#include <QCoroTask>
#include <QDialog>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QGraphicsView;

namespace core {
class AppScope;
}
namespace listpage {
struct StateFaces;
}

// The receipt at full size in a dialog: fitted first, then zoomed with the wheel and panned by
// dragging; a close button over its top right corner.
class ReceiptViewerDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReceiptViewerDialog)

public:
    ReceiptViewerDialog(const QPixmap &picture, QWidget *parent);

    void zoom(double factor);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QGraphicsView *m_view = nullptr;
    QToolButton *m_close = nullptr;
};

class ExpenseDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseDetailScreen)

public:
    ExpenseDetailScreen(core::AppScope &scope, qint64 expenseId, QWidget *parent = nullptr);
    ~ExpenseDetailScreen() override;

    ExpenseDetailState &state() { return m_state; }
    // The receipt picture's tap target; null while the expense has none.

    QCoro::Task<void> openForm();
    QCoro::Task<void> deleteExpense();
    QCoro::Task<void> showReceipt();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void run(QCoro::Task<void> task);
    void refresh();
    void rebuild(const Expense &expense);
    void showReceiptFace();

    core::AppScope &m_scope;
    ExpenseDetailState m_state;
    QToolButton *m_menu = nullptr;
    std::unique_ptr<listpage::StateFaces> m_faces;
    QVBoxLayout *m_content = nullptr;
    QPushButton *m_edit = nullptr;
    QLabel *m_receiptButton = nullptr;
    std::optional<Expense> m_built;
};
