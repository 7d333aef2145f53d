#pragma once
// The application-wide holder of the payment-method report: its grouping and dates, the last
// report loaded, chart or table, and the methods hidden from the chart. Nothing but loadReport
// talks to the server; only the latest load's answer is kept. Made at its first use; lives as
// long as the application, so its filters and report outlive the screen.
#include "core/change_notifier.h"
#include "models/reports/payment_method_report.h"
#include "providers/reports/report_state.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>

class PaymentMethodReportService;

class PaymentMethodReportProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentMethodReportProvider)

public:
    explicit PaymentMethodReportProvider(QObject *parent = nullptr);
    ~PaymentMethodReportProvider() override;

    // The four groupings, in the drop-down's order, and their captions.
    static QStringList groupings();
    static QString groupingLabel(const QString &groupBy);
    // A period key as the screen labels it: a day "dd/MM", a month "MM/yy", else unchanged.
    static QString periodLabel(const QString &key, const QString &groupBy);
    // The method's colour slot 0..7: its id modulo 8, never negative (-1 gives 7).
    static int colorSlot(qint64 methodId);
    // "฿" and the compact amount: ฿12.3K, ฿1.5M, ฿950.
    static QString compactAmount(double amount);

    const std::optional<PaymentMethodReport> &report() const { return m_report; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    const QString &groupBy() const { return m_groupBy; }
    const QDateTime &startDate() const { return m_startDate; }
    const QDateTime &endDate() const { return m_endDate; }
    bool isChartView() const { return m_isChartView; }

    // The chart's value axis: 1.2 × the largest period total; 100 when none is above 0.
    double axisMax() const;

    // Fetches the report with the current filters. Never throws.
    QCoro::Task<void> loadReport();
    QCoro::Task<void> refresh();
    // Grouping, range and hidden set back to their defaults; the view stays; loads nothing.
    void resetToDefault();
    void setDateRange(const QDateTime &start, const QDateTime &end);
    void setGroupBy(const QString &value);
    void toggleViewMode();
    bool isPaymentMethodHidden(qint64 methodId) const;
    void togglePaymentMethodVisibility(qint64 methodId);

    // The report held as a workbook in Downloads (else documents), under the dates it was loaded for.
    QCoro::Task<FileOutcome> exportWorkbook(const QString &shopName) const;

private:
    static QString _formatDate(const QDateTime &date);

    std::unique_ptr<PaymentMethodReportService> m_service;
    std::optional<PaymentMethodReport> m_report;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    QString m_groupBy = QStringLiteral("date");
    QDateTime m_startDate;
    QDateTime m_endDate;
    bool m_isChartView = true;
    QHash<qint64, bool> m_hiddenPaymentMethods;
    QDate m_loadedStart; // the dates the report held was loaded for
    QDate m_loadedEnd;
    LatestRequest m_latest;
};
