#pragma once
// The dubious-operation report ("/dubious-log-report"): the filter strip, the per-type summary in
// two columns and the table of logged counter operations, with the filter dialog and a refresh.
// A view on DubiousLogReportState.
#include "providers/reports/dubious_log_report_state.h"
#include "widgets/charts/report_body.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace core {
class AppScope;
}

class DubiousLogReportScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DubiousLogReportScreen)

public:
    explicit DubiousLogReportScreen(core::AppScope &scope, QWidget *parent = nullptr);

    DubiousLogReportState &state() { return m_state; }

private:
    void refresh();
    void addStrip(QVBoxLayout *column);
    void _buildSummaryCard(QVBoxLayout *column);
    void _buildLogsTable(QVBoxLayout *column);
    QCoro::Task<void> _showFilterDialog();

    DubiousLogReportState m_state;
    std::unique_ptr<ReportBody> m_body;
};
