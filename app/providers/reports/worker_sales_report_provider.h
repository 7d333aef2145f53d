#pragma once
// The application-wide holder of the worker sales report: its period (with four presets), the
// last report map loaded and the summary summed from its rows. Only the latest load's answer is
// kept. Made at its first use; lives as long as the application.
#include "core/change_notifier.h"
#include "providers/reports/report_state.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <memory>
#include <optional>

class WorkerSalesReportService;

class WorkerSalesReportProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerSalesReportProvider)

public:
    struct Summary
    {
        double totalSales = 0;
        qint64 totalTransactions = 0;
        double averagePerWorker = 0;
    };

    explicit WorkerSalesReportProvider(QObject *parent = nullptr);
    ~WorkerSalesReportProvider() override;

    const std::optional<QJsonObject> &report() const { return m_report; }
    bool isLoading() const { return m_loading; }
    const QString &error() const { return m_error; }
    const QDateTime &startDate() const { return m_start; }
    const QDateTime &endDate() const { return m_end; }

    // The rows of the report's "data" list, in the server's order.
    QList<QJsonObject> workers() const;
    // Summed from the rows; none without rows.
    std::optional<Summary> summary() const;
    // A worker's share of all workers' amounts, "12.50%"; "0.00%" when that sum is not above 0.
    QString shareOf(const QJsonObject &worker) const;
    // The share of the whole: "100.00%", or "0.00%" when every share is.
    QString totalShare() const;

    QCoro::Task<void> loadReport();
    void setDateRange(const QDateTime &start, const QDateTime &end);
    void setLast7Days();
    void setLast30Days();
    void setCurrentMonth();
    void setLastMonth();

    // The workbook in Downloads only (there is no fallback folder), under the dates the report
    // was loaded for.
    QCoro::Task<FileOutcome> exportWorkbook(const QString &shopName) const;

private:
    std::unique_ptr<WorkerSalesReportService> m_service;
    std::optional<QJsonObject> m_report;
    bool m_loading = false;
    QString m_error;
    QDateTime m_start;
    QDateTime m_end;
    QDate m_loadedStart;
    QDate m_loadedEnd;
    LatestRequest m_latest;
};
