#pragma once
// The special reports ("/special-reports"): the date range with its presets and the two cards
// that download the server's workbooks of the sales transactions and of the discounts used. A
// view on SpecialReportsState.
#include "providers/reports/special_reports_state.h"

#include <QCoroTask>
#include <QWidget>

class PageScaffold;
class QPushButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class SpecialReportsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpecialReportsScreen)

public:
    explicit SpecialReportsScreen(core::AppScope &scope, QWidget *parent = nullptr);

    SpecialReportsState &state() { return m_state; }

private:
    void refresh();
    void _buildDateRangeSection(QVBoxLayout *column);
    void _buildReportsSection(QVBoxLayout *column);
    QCoro::Task<void> _selectStartDate();
    QCoro::Task<void> _selectEndDate();
    QCoro::Task<void> _download(SpecialReportsState::Report report);

    SpecialReportsState m_state;
    PageScaffold *m_scaffold = nullptr;
    QWidget *m_page = nullptr;
};
