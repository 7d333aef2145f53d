#pragma once
// What a server-computed report screen decides (the cost and profit and the purchase expense
// reports, and the reports after them): the grouping, the period, chart or table, the loading
// cycle and the workbook export. Only the latest request's answer is kept; a failed reload keeps
// the report shown and puts the grouping and period back to that report's, and says so. Owned by
// its screen; lives as long as it.
#include "core/change_notifier.h"
#include "core/clock.h"
#include "core/coro.h"
#include "providers/shared/latest_request.h"
#include "providers/shared/outcome.h"
#include "services/api/api_exceptions.h"
#include "utils/date_time.h"
#include "utils/download_files.h"
#include "utils/workbook_writer.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

// The filters and flags every such report has; the report itself is in GroupedReportState.
class ReportFilters : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportFilters)

public:
    struct Filters
    {
        QString groupBy = QStringLiteral("date");
        QDateTime start;
        QDateTime end;
        bool operator==(const Filters &) const = default;
    };

    // The four groupings and their captions, in the drop-down's order.
    static QStringList groupings();
    static QString groupingLabel(const QString &groupBy);
    // The earliest day the period picker offers.
    static QDate earliestDay() { return QDate(2020, 1, 1); }

    const Filters &filters() const { return m_filters; }
    QString groupBy() const { return m_filters.groupBy; }
    QDateTime startDate() const { return m_filters.start; }
    QDateTime endDate() const { return m_filters.end; }
    // "dd/MM/yyyy - dd/MM/yyyy"
    QString periodText() const;
    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    bool showChart() const { return m_showChart; }
    virtual bool hasReport() const = 0;

    // Writes the sheet `makeSheet` builds as `fileName` in Downloads (else the documents folder),
    // replacing a file of that name only by a whole new one; the outcome's message is the snack
    // bar's text. Never throws.
    static FileOutcome saveWorkbook(const std::function<workbook::Sheet()> &makeSheet, const QString &fileName);
    // The same on a worker, while the event loop goes on: `makeSheet` must hold copies of what it
    // lays out.
    static QCoro::Task<FileOutcome> saveWorkbookAside(std::function<workbook::Sheet()> makeSheet, QString fileName);
    // An export refused before it started, with that message.
    static QCoro::Task<FileOutcome> refusedExport(QString message);

    // A new grouping or period reloads; the same one does nothing.
    void setGroupBy(const QString &groupBy);
    void setPeriod(QDate first, QDate last);
    // Chart or table; never reloads.
    void toggleView();
    // Loads the report for the current filters. Never throws.
    virtual QCoro::Task<void> load() = 0;

Q_SIGNALS:
    // A reload failed while a report was shown: the text for a red message.
    void reloadFailed(const QString &message);

protected:
    explicit ReportFilters(QObject *parent);

    Filters m_filters;
    Filters m_shownFilters; // those of the report held
    bool m_loading = false;
    QString m_error;
    bool m_showChart = true;
    LatestRequest m_latest;
};

template <typename Report> class GroupedReportState : public ReportFilters
{
public:
    using Fetch = std::function<QCoro::Task<Report>(QString start, QString end, QString groupBy)>;
    using SheetOf = std::function<workbook::Sheet(const Report &, const QString &shop, QDate start, QDate end)>;
    using FileNameOf = std::function<QString(QDate start, QDate end)>;

    GroupedReportState(Fetch fetch, SheetOf sheet, FileNameOf fileName, QObject *parent = nullptr)
        : ReportFilters(parent)
        , m_fetch(std::move(fetch))
        , m_sheet(std::move(sheet))
        , m_fileName(std::move(fileName))
    {
    }

    const std::optional<Report> &report() const { return m_report; }
    bool hasReport() const override { return m_report.has_value(); }

    QCoro::Task<void> load() override
    {
        auto alive = core::aliveGuard(this);
        const quint64 ticket = m_latest.begin();
        const Filters asked = m_filters;
        m_loading = true;
        m_error.clear();
        notifyListeners();
        std::optional<Report> answer;
        QString failure;
        try {
            QCoro::Task<Report> call
                = m_fetch(datetime::toDateParam(asked.start), datetime::toDateParam(asked.end), asked.groupBy);
            answer = co_await std::move(call);
        } catch (...) {
            failure = describeCurrentFailure();
        }
        if (!alive || !m_latest.isLatest(ticket))
            co_return;
        m_loading = false;
        if (answer) {
            m_report = std::move(answer);
            m_shownFilters = asked;
            notifyListeners();
            co_return;
        }
        m_error = failure;
        const bool shown = m_report.has_value();
        if (shown)
            m_filters = m_shownFilters;
        notifyListeners();
        if (shown)
            Q_EMIT reloadFailed(QStringLiteral("โหลดรายงานไม่สำเร็จ: ") + failure);
    }

    // Writes the report held as a workbook in Downloads (else the documents folder), laid out and
    // written on a worker from a copy of the report; the file is replaced only by a whole new one.
    QCoro::Task<FileOutcome> exportWorkbook(const QString &shopName) const
    {
        if (!m_report)
            return refusedExport(QStringLiteral("ไม่มีข้อมูลรายงาน"));
        const QDate start = m_shownFilters.start.date();
        const QDate end = m_shownFilters.end.date();
        return saveWorkbookAside(
            [report = *m_report, sheet = m_sheet, shopName, start, end] { return sheet(report, shopName, start, end); },
            m_fileName(start, end));
    }

private:
    Fetch m_fetch;
    SheetOf m_sheet;
    FileNameOf m_fileName;
    std::optional<Report> m_report;
};
