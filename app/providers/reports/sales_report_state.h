#pragma once
// The sales report screen's state: the grouping (six keys), the optional period (none: the
// server decides), chart or table, the loading cycle and the workbook export. Only the latest
// load's answer is kept; a failed load shows its failure while the last report stays for the
// export, which names the period that report was loaded for. Owned by its screen.
#include "core/change_notifier.h"
#include "models/reports/sales_report.h"
#include "providers/reports/report_state.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QDate>

#include <memory>
#include <optional>

class SalesReportService;

class SalesReportState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesReportState)

public:
    struct Period
    {
        std::optional<QDate> start;
        std::optional<QDate> end;
        bool operator==(const Period &) const = default;
    };

    explicit SalesReportState(QObject *parent = nullptr);
    ~SalesReportState() override;

    const QString &groupBy() const { return m_groupBy; }
    const Period &period() const { return m_period; }
    // "เลือกช่วงวันที่" while a day is unset, else "dd/MM/yyyy - dd/MM/yyyy".
    QString periodText() const;
    bool isLoading() const { return m_loading; }
    const QString &errorText() const { return m_error; }
    bool showChart() const { return m_showChart; }
    const std::optional<SalesReport> &report() const { return m_report; }
    // The grouping the report held was loaded for (its columns).
    const QString &reportGroupBy() const { return m_shown.groupBy; }

    // The chart's value axis: the largest sales rounded up to a thousand, × 1.1; 100 when no
    // group sells above 0, so the axis and its fifths stay positive.
    double axisMax() const;
    // max(800, 60 per group).
    int chartWidth() const;

    // A new grouping or period reloads; the same one does nothing.
    void setGroupBy(const QString &groupBy);
    void setPeriod(QDate first, QDate last);
    void toggleView();
    // Loads with the current grouping and period. Never throws.
    QCoro::Task<void> load();
    // The report held as a workbook in Downloads (else documents), under the grouping and period
    // it was loaded for; laid out, written and saved on a worker. A second export while one runs
    // is refused.
    QCoro::Task<FileOutcome> exportWorkbook(QString shopName);
    bool isExporting() const { return m_exporting; }

private:
    struct Asked
    {
        QString groupBy;
        Period period;
    };

    std::unique_ptr<SalesReportService> m_service;
    QString m_groupBy = QStringLiteral("date");
    Period m_period;
    bool m_loading = false;
    QString m_error;
    bool m_showChart = true;
    bool m_exporting = false;
    std::optional<SalesReport> m_report;
    Asked m_shown; // what the report held was loaded for
    LatestRequest m_latest;
};
