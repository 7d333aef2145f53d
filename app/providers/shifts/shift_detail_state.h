#pragma once
// What the shift detail shows and asks for: the shift's report and payments report (asked for
// together; either failing fails the load, and the earlier answers stay) and its drawer cash (a
// failure only counts as none), each "data" unwrapped once more when the server wraps it. The cash
// figures come from ShiftCloseFigures, so the detail's expected cash and discrepancy are the ones
// the close screen showed: every cash entry counts. Only the latest load's answers are taken. It
// prints the shift's summary from those same answers.
// Owned by the shift detail screen.
#include "core/change_notifier.h"
#include "models/shifts/shift_close_figures.h"
#include "providers/shared/latest_request.h"
#include "providers/shifts/shift_summary_print.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <optional>

class PrintSettingsProvider;
class PrinterProvider;
class SettingsProvider;
class ShiftProvider;

class ShiftDetailState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftDetailState)

public:
    ShiftDetailState(ShiftProvider &shifts, qint64 shiftId, QObject *parent = nullptr);

    qint64 shiftId() const { return m_shiftId; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const ShiftCloseReports &reports() const { return m_reports; }
    // The printout can be asked for once the shift report is held and nothing failed.
    bool canPrint() const { return !m_loading && !m_error && m_reports.shiftReport.has_value(); }

    // The shift record: the report's "shift", else the report itself.
    QJsonObject shiftRecord() const;
    std::optional<QJsonObject> summary() const;
    QJsonArray payments() const;
    bool isClosed() const;
    std::optional<QDateTime> startTime() const; // "started_at", else "start_time"
    std::optional<QDateTime> endTime() const; // "ended_at", else "end_time"
    QString text(const QString &key, const QString &fallbackKey = {}) const; // "" when absent

    // The first present of the summary's "total_sales_amount", "total_sales", "net_sales", the
    // shift's "total_sales", the payments summary's "total_sales_amount"; else 0.
    double totalSales() const;
    ShiftCloseFigures figures() const;
    std::optional<double> closingBalance() const;
    // closing − (opening + cash + drawer net); none while the shift has no closing balance.
    std::optional<double> discrepancy() const;
    // The printout's figures from the answers held; none for a shift without an end. The cash
    // figures are the detail's own, so the printed discrepancy is the one shown at closing.
    // Throws std::runtime_error for an answer it cannot read (a payment that is not an object, an
    // amount that is not a number, a time that is not one). `now` stands in for a missing start.
    std::optional<ShiftSummary> summaryToPrint(std::optional<QString> logoUrl, const QDateTime &now) const;

    // "2 ชั่วโมง 5 นาที".
    static QString durationText(qint64 seconds);
    // A record's time as "dd/MM/yyyy HH:mm", or the text itself when it is no date-time.
    static QString recordTime(const QString &text);
    // "+ ฿0.00", " ฿-500.00": the drawer net as the drawer card writes it.
    static QString netChangeText(double net);

    QCoro::Task<void> load();
    // Prints the shift's summary on the active printer from the answers held; each message for
    // the user comes as printNotice. A second print may start while one runs (the printer's
    // queue keeps them apart).
    QCoro::Task<void> printSummary(QPointer<SettingsProvider> shop, QPointer<PrintSettingsProvider> printSettings,
        QPointer<PrinterProvider> printers);

Q_SIGNALS:
    void printNotice(const ShiftSummaryPrint::Notice &notice);

private:
    ShiftProvider &m_shifts;
    qint64 m_shiftId;
    bool m_loading = true;
    std::optional<QString> m_error;
    ShiftCloseReports m_reports;
    LatestRequest m_latest;
};
