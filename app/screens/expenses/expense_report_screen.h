#pragma once
// The expense report ("/expense-report"): the period, the total and number of expenses, the bar
// chart by category, day or month or the category summary, the table of every expense, and the
// workbook saved in the documents folder. A view over ExpenseReportState.
#include "providers/expenses/expense_report_state.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class BarChart;
class QComboBox;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppScope;
}
namespace listpage {
struct StateFaces;
}

class ExpenseReportScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseReportScreen)

public:
    explicit ExpenseReportScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ExpenseReportScreen() override;

    ExpenseReportState &state() { return m_state; }
    // The chart and its grouping picker while shown; null otherwise.

    QCoro::Task<void> selectDateRange();
    void exportToExcel();

private:
    void run(QCoro::Task<void> task);
    void refresh();
    void rebuild();
    void addChart(QVBoxLayout *column);
    void addCategorySummary(QVBoxLayout *column);
    void addExpenseTable(QVBoxLayout *column);

    ExpenseReportState m_state;
    QToolButton *m_view = nullptr;
    QToolButton *m_export = nullptr;
    std::unique_ptr<listpage::StateFaces> m_faces;
    QVBoxLayout *m_column = nullptr;
    BarChart *m_chart = nullptr;
    QComboBox *m_grouping = nullptr;
};
