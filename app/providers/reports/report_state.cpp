/*
 * Implements the filter changes and the workbook saving that the grouped reports share. A valid
 * filter change is stored and announced, then starts the load() of the derived class. An export
 * runs through saveWorkbookAside, which has a worker call saveWorkbook and hands its outcome back
 * to the awaiting caller.
 */
#include "providers/reports/report_state.h"

#include "core/clock.h"
#include "services/api/api_exceptions.h"

#include "core/aside.h"

ReportFilters::ReportFilters(QObject *parent)
    : core::ChangeNotifier(parent)
{
    m_filters.end = core::Clock::now();
    // Seven days in seconds, so an end on the 15th starts the period on the 8th.
    m_filters.start = m_filters.end.addSecs(-604'800);
    m_shownFilters = m_filters;
}

QStringList ReportFilters::groupings()
{
    return { QStringLiteral("date"), QStringLiteral("month"), QStringLiteral("year"), QStringLiteral("product") };
}

QString ReportFilters::groupingLabel(const QString &groupBy)
{
    if (groupBy == u"month")
        return QStringLiteral("เดือน");
    if (groupBy == u"year")
        return QStringLiteral("ปี");
    if (groupBy == u"product")
        return QStringLiteral("สินค้า");
    return QStringLiteral("วัน");
}

QString ReportFilters::periodText() const
{
    return datetime::formatDate(m_filters.start) + QStringLiteral(" - ") + datetime::formatDate(m_filters.end);
}

void ReportFilters::setGroupBy(const QString &groupBy)
{
    if (groupBy == m_filters.groupBy || !groupings().contains(groupBy))
        return;
    // Set before load() is called, which copies m_filters as the request's filters.
    m_filters.groupBy = groupBy;
    notifyListeners();
    core::runDetached(load(), QStringLiteral("ReportFilters"));
}

void ReportFilters::setPeriod(QDate first, QDate last)
{
    if (!first.isValid() || !last.isValid() || first > last)
        return;
    m_filters.start = core::Clock::at(first, QTime(0, 0));
    m_filters.end = core::Clock::at(last, QTime(0, 0));
    notifyListeners();
    core::runDetached(load(), QStringLiteral("ReportFilters"));
}

void ReportFilters::toggleView()
{
    m_showChart = !m_showChart;
    notifyListeners();
}

// Static and given its arguments by value, so the task depends on no report state that might be
// destroyed while the worker runs.
QCoro::Task<FileOutcome> ReportFilters::saveWorkbookAside(std::function<workbook::Sheet()> makeSheet, QString fileName)
{
    QFuture<core::Aside<FileOutcome>> saving
        = core::runAside([makeSheet = std::move(makeSheet), fileName = std::move(fileName)] {
              return saveWorkbook(makeSheet, fileName);
          });
    core::Aside<FileOutcome> saved = co_await saving;
    co_return saved.take();
}

// Wraps the refusal in a task that has nothing to wait for, so an export function that is not a
// coroutine can return either this or a real save.
QCoro::Task<FileOutcome> ReportFilters::refusedExport(QString message)
{
    co_return FileOutcome { false, std::move(message), {} };
}

FileOutcome ReportFilters::saveWorkbook(const std::function<workbook::Sheet()> &makeSheet, const QString &fileName)
{
    // Building the sheet is inside the try as well, so a failure there becomes an outcome just
    // like a failed write or save.
    try {
        const QByteArray bytes = workbook::writeXlsx(makeSheet());
        const QString path = downloadfiles::saveToDownloads(bytes, fileName, fileName, true);
        return { true, QStringLiteral("บันทึกไฟล์สำเร็จ: ") + path, path };
    } catch (const workbook::WriteError &error) {
        return { false, QStringLiteral("ดาวน์โหลด Excel ล้มเหลว: ") + describeFailure(error), {} };
    } catch (...) {
        return { false, QStringLiteral("ดาวน์โหลด Excel ล้มเหลว: ") + describeCurrentFailure(), {} };
    }
}
