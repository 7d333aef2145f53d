#pragma once
// The POS-terminal sales report screen's state: grouping and period, the report, chart or table,
// and the terminals chosen for the chart and table. Every line stands on one shared axis of the
// terminals' period keys, so a terminal that sold nothing on a day is not shifted onto the next.
// Only the latest load's answer is kept; the export covers every terminal under the period the
// report was loaded for. Owned by its screen.
#include "core/change_notifier.h"
#include "models/reports/pos_terminal_sales_report.h"
#include "providers/reports/report_state.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>

class PosTerminalReportService;

class PosTerminalReportState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PosTerminalReportState)

public:
    // One selected terminal's line: its place among the selected ones picks its colour slot.
    struct Line
    {
        const TerminalSalesData *terminal = nullptr;
        int colorSlot = 0; // 0..7
        QList<std::pair<int, const TerminalPeriodData *>> points; // shared-axis position, period
    };

    explicit PosTerminalReportState(QObject *parent = nullptr);
    ~PosTerminalReportState() override;

    static QStringList groupings();
    static QString groupingLabel(const QString &groupBy);

    const std::optional<PosTerminalSalesReport> &report() const { return m_report; }
    bool isLoading() const { return m_loading; }
    const QString &errorText() const { return m_error; }
    const QString &groupBy() const { return m_groupBy; }
    const QDateTime &startDate() const { return m_start; }
    const QDateTime &endDate() const { return m_end; }
    QString periodText() const;
    bool showChart() const { return m_showChart; }
    // Selected unless unticked.
    bool isSelected(qint64 terminalId) const { return m_selection.value(terminalId, true); }
    bool anySelected() const;

    // The shared axis: every terminal's period keys in order, and their labels.
    QStringList axisKeys() const;
    QStringList axisLabels() const;
    QList<Line> lines() const;
    // 100 without a selected period above 0; else the largest selected period's sales rounded up
    // to a thousand, × 1.1.
    double axisMax() const;
    // 80 per position of the shared axis, at least 800.
    int chartWidth() const;

    void setGroupBy(const QString &groupBy);
    void setPeriod(QDate first, QDate last);
    void toggleView();
    void setSelected(qint64 terminalId, bool selected);
    QCoro::Task<void> load();
    QCoro::Task<FileOutcome> exportWorkbook(const QString &shopName) const;

private:
    std::unique_ptr<PosTerminalReportService> m_service;
    std::optional<PosTerminalSalesReport> m_report;
    bool m_loading = false;
    QString m_error;
    QString m_groupBy = QStringLiteral("day");
    QDateTime m_start;
    QDateTime m_end;
    bool m_showChart = true;
    QHash<qint64, bool> m_selection;
    QDate m_loadedStart;
    QDate m_loadedEnd;
    LatestRequest m_latest;
};
