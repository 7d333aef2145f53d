#pragma once
// The sales-tax report ("/tax-report"): the shop's tax header, the period's bills with their value
// before tax and their tax, the sums, and the download of the server's workbook. Its twin, the
// purchase-tax report, is this page on the purchase orders. A view on TaxReportState.
#include "providers/reports/tax_report_state.h"

#include <QCoroTask>
#include <QWidget>

class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class TaxReportScreen : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaxReportScreen)

public:
    explicit TaxReportScreen(core::AppScope &scope, QWidget *parent = nullptr);

    TaxReportState &state() { return m_state; }

protected:
    TaxReportScreen(core::AppScope &scope, TaxReportState::Kind kind, QWidget *parent);

private:
    void refresh();
    QWidget *_buildHeader();
    void _buildTable(QVBoxLayout *column);
    void _buildSummary(QVBoxLayout *column);
    QCoro::Task<void> _selectDateRange();
    QCoro::Task<void> _exportToExcel();

    core::AppScope &m_scope;
    TaxReportState m_state;
    QToolButton *m_period = nullptr;
    QToolButton *m_download = nullptr;
    QStackedWidget *m_faces = nullptr;
    QWidget *m_page = nullptr;
};
