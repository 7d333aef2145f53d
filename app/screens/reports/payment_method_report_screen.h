#pragma once
// The payment-method report ("/payment-method-report"): the grouping and date filters, the
// summary, and the periods as a table (one column per method) or a grouped bar chart with a
// legend that hides and shows methods, with the workbook export from the table. A view on the
// application-wide PaymentMethodReportProvider, which keeps its filters between visits.
#include "widgets/charts/report_body.h"
#include "widgets/charts/report_view_bar.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class PaymentMethodReportProvider;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class PaymentMethodReportScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentMethodReportScreen)

public:
    explicit PaymentMethodReportScreen(core::AppScope &scope, QWidget *parent = nullptr);

    PaymentMethodReportProvider &provider() { return m_provider; }

private:
    void refresh();
    QWidget *_buildFiltersCard();
    void _buildSummaryCard(QVBoxLayout *column);
    void _buildTableView(QVBoxLayout *column);
    void _buildChartView(QVBoxLayout *column);
    void _buildPaymentMethodLegend(QVBoxLayout *column);
    void _buildBarChart(QVBoxLayout *card);
    QCoro::Task<void> _selectStartDate();
    QCoro::Task<void> _selectEndDate();
    void _downloadExcel();

    core::AppScope &m_scope;
    PaymentMethodReportProvider &m_provider;
    reportkit::ViewBar m_bar;
    std::unique_ptr<ReportBody> m_body;
};
