/*
 * Prepares the expense report for its screen: the period, the totals, the grouped bars and the
 * export to an xlsx file. The report stays in the provider; load() asks for it with the days held
 * here, and the provider's notification is passed on so that the screen reads the new figures.
 * Bars and sheets are worked out from the report when asked for, and are not cached. An export
 * needs a loaded report and ends in a message whether it succeeds or fails.
 */
#include "providers/expenses/expense_report_state.h"

#include "core/clock.h"
#include "providers/expenses/expense_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QDir>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

using workbook::Cell;
using workbook::CellStyle;

// Positions in the style list that workbookSheets() fills, so both orders must change together.
// Cells that use none of these styles pass -1.
enum ExpenseSheetStyle { kTitle, kPeriod, kHeading, kHeader };

// The linear search keeps the bars in the order their labels first appear. Adding 100 and then 50
// under one label gives 150; with replace set, 50 remains.
void addBar(ExpenseReportState::Bars &bars, const QString &label, double value, bool replace)
{
    for (auto &bar : bars) {
        if (bar.first == label) {
            bar.second = replace ? value : bar.second + value;
            return;
        }
    }
    bars.append({ label, value });
}

void addHeaderRow(workbook::Sheet &sheet, int row, const QStringList &titles)
{
    for (int column = 0; column < titles.size(); ++column)
        sheet.cells.append(Cell { row, column, titles.at(column), kHeader });
}

} // namespace

// The first period reaches back 2,592,000 seconds, which is 30 days of 86,400. Opened on 31 March,
// with no clock change between, it starts on 1 March; load() sends just the dates.
ExpenseReportState::ExpenseReportState(ExpenseProvider &expenses, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_expenses(&expenses)
    , m_start(core::Clock::now().addSecs(-2'592'000))
    , m_end(core::Clock::now())
{
    connect(&expenses, &ExpenseProvider::changed, this, &ExpenseReportState::notifyListeners);
}

// The loading flag and the error belong to the provider as a whole, so a running list load or a
// failed change shows here too. Loading is tested first and hides a report that is already there.
ExpenseReportState::Face ExpenseReportState::face() const
{
    if (m_expenses->isLoading())
        return Face::loading;
    if (m_expenses->error())
        return Face::failed;
    return m_expenses->report() ? Face::shown : Face::none;
}

const std::optional<ExpenseReport> &ExpenseReportState::report() const
{
    return m_expenses->report();
}

QString ExpenseReportState::errorText() const
{
    return m_expenses->error().value_or(QString());
}

QString ExpenseReportState::periodText() const
{
    return datetime::formatDate(m_start) + QStringLiteral(" - ") + datetime::formatDate(m_end);
}

QStringList ExpenseReportState::groupings()
{
    return { QStringLiteral("category"), QStringLiteral("date"), QStringLiteral("month") };
}

QString ExpenseReportState::groupingLabel(const QString &grouping)
{
    if (grouping == u"category")
        return QStringLiteral("ตามหมวดหมู่");
    if (grouping == u"date")
        return QStringLiteral("ตามวันที่");
    if (grouping == u"month")
        return QStringLiteral("ตามเดือน");
    // An unknown key serves as its own label, while groupedData() gives no bars for it.
    return grouping;
}

// Added up from the report's expenses, not from its category summary; 0 without a report.
double ExpenseReportState::totalAmount() const
{
    double sum = 0.0;
    if (report())
        for (const Expense &expense : report()->expenses)
            sum += expense.amount;
    return sum;
}

qsizetype ExpenseReportState::count() const
{
    return report() ? report()->expenses.size() : 0;
}

void ExpenseReportState::setGrouping(const QString &grouping)
{
    // Ignoring an empty key keeps a grouping chosen, and choosing the current one again causes no
    // notification.
    if (grouping.isEmpty() || grouping == m_grouping)
        return;
    m_grouping = grouping;
    notifyListeners();
}

void ExpenseReportState::toggleView()
{
    m_showChart = !m_showChart;
    notifyListeners();
}

QCoro::Task<void> ExpenseReportState::load()
{
    QPointer<ExpenseProvider> expenses = m_expenses;
    if (expenses)
        co_await expenses->fetchExpenseReport(m_start.date(), m_end.date());
}

QCoro::Task<void> ExpenseReportState::setPeriod(QDate first, QDate last)
{
    m_start = core::Clock::at(first, QTime(0, 0));
    m_end = core::Clock::at(last, QTime(0, 0));
    // Notified before the load so that periodText() shows the new period while the report is still
    // on its way.
    notifyListeners();
    co_await load();
}

ExpenseReportState::Bars ExpenseReportState::groupedData(const ExpenseReport &report, const QString &grouping)
{
    Bars bars;
    if (grouping == u"category") {
        // The report brings these totals ready made, so they are set; the other two groupings add
        // up single expenses.
        for (const ExpenseCategorySummary &summary : report.categorySummary)
            addBar(bars, summary.categoryDisplayName(), summary.totalAmount, true);
    } else if (grouping == u"date") {
        for (const Expense &expense : report.expenses)
            addBar(bars, expense.expenseDay().toString(QStringLiteral("dd/MM")), expense.amount, false);
    } else if (grouping == u"month") {
        for (const Expense &expense : report.expenses)
            addBar(bars, monthLabel(expense.expenseDay()), expense.amount, false);
    }
    return bars;
}

ExpenseReportState::Bars ExpenseReportState::groupedData() const
{
    return report() ? groupedData(*report(), m_grouping) : Bars();
}

// The locale is fixed, so the month's name is Thai whatever the device's language. The text is
// also the key addBar() groups by; having the year in it keeps January of two years apart.
QString ExpenseReportState::monthLabel(QDate day)
{
    return QLocale(QLocale::Thai, QLocale::Thailand).toString(day, QStringLiteral("MMM yyyy"));
}

// Lays out the title, the period, two totals, the category table and then the expense table. The
// rows up to the category header at 8 are fixed; the rest follow `row`. With 3 categories, they
// take rows 9 to 11, row 12 stays blank, the next heading is at 13, its column titles at 14 and
// the first expense at 15.
QList<workbook::Sheet> ExpenseReportState::workbookSheets(const ExpenseReport &report)
{
    workbook::Sheet sheet;
    sheet.name = QStringLiteral("รายงานรายจ่าย");
    sheet.styles = {
        CellStyle { true, 18, CellStyle::Align::center },
        CellStyle { false, 0, CellStyle::Align::center },
        CellStyle { true, 14, CellStyle::Align::standard },
        CellStyle { true, 0, CellStyle::Align::standard, QStringLiteral("FF2196F3"), QStringLiteral("FFFFFFFF") },
    };
    double total = 0.0;
    for (const Expense &expense : report.expenses)
        total += expense.amount;
    const QString period = QStringLiteral("ช่วงเวลา: ") + datetime::formatDate(report.startDate) + QStringLiteral(" - ")
        + datetime::formatDate(report.endDate);
    sheet.cells = {
        Cell { 1, 0, QStringLiteral("รายงานรายจ่าย"), kTitle },
        Cell { 2, 0, period, kPeriod },
        Cell { 4, 0, QStringLiteral("รายจ่ายทั้งหมด:"), -1 },
        Cell { 4, 1, numfmt::formatBaht(total), -1 },
        Cell { 5, 0, QStringLiteral("จำนวนรายการ:"), -1 },
        Cell { 5, 1, QString::number(report.expenses.size()), -1 },
        Cell { 7, 0, QStringLiteral("สรุปตามหมวดหมู่"), kHeading },
    };
    sheet.merges = { { 1, 0, 5 }, { 2, 0, 5 } };
    addHeaderRow(sheet, 8, { QStringLiteral("หมวดหมู่"), QStringLiteral("จำนวนรายการ"), QStringLiteral("ยอดรวม (บาท)") });
    int row = 9;
    for (const ExpenseCategorySummary &summary : report.categorySummary) {
        sheet.cells.append(Cell { row, 0, summary.categoryDisplayName(), -1 });
        // Counts and amounts go in as numbers, unlike the total in row 4, which is formatted text.
        sheet.cells.append(Cell::numberAt(row, 1, double(summary.count)));
        sheet.cells.append(Cell::numberAt(row, 2, summary.totalAmount));
        ++row;
    }
    ++row;
    sheet.cells.append(Cell { row, 0, QStringLiteral("รายละเอียดรายจ่าย"), kHeading });
    addHeaderRow(sheet, ++row,
        { QStringLiteral("เลขที่"), QStringLiteral("วันที่"), QStringLiteral("หมวดหมู่"), QStringLiteral("รายละเอียด"),
            QStringLiteral("จำนวนเงิน"), QStringLiteral("วิธีชำระ") });
    for (const Expense &expense : report.expenses) {
        ++row;
        sheet.cells.append(Cell { row, 0, expense.expenseNumber, -1 });
        sheet.cells.append(Cell { row, 1, datetime::formatDate(expense.expenseDay()), -1 });
        sheet.cells.append(Cell { row, 2, expense.categoryDisplayName(), -1 });
        sheet.cells.append(Cell { row, 3, expense.description, -1 });
        sheet.cells.append(Cell::numberAt(row, 4, expense.amount));
        sheet.cells.append(Cell { row, 5, expense.paymentMethodName.value_or(QStringLiteral("-")), -1 });
    }
    // One width for each of the expense table's six columns; the category table shares the first
    // three.
    sheet.columnWidths = { 20, 15, 20, 40, 15, 20 };
    // The report is the second sheet, after an empty one, so code that picks it by position needs
    // index 1.
    return { workbook::Sheet {}, sheet };
}

QString ExpenseReportState::documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

ExpenseReportState::ExportOutcome ExpenseReportState::exportWorkbook(const QString &folder) const
{
    using Kind = ExportEnding;
    if (!report())
        return { Kind::noReport, QStringLiteral("ไม่มีข้อมูลรายงาน"), {} };
    // The steps throw on failure so that one handler builds the message and no exception leaves
    // the export.
    try {
        const QByteArray bytes = workbook::writeXlsx(workbookSheets(*report()));
        if (bytes.isEmpty())
            throw AppError(QStringLiteral("ไม่สามารถสร้างไฟล์ Excel ได้"));
        // Qt answers an empty path when it cannot determine the documents location. mkpath() also
        // succeeds when the folder already exists.
        if (folder.isEmpty() || !QDir().mkpath(folder))
            throw AppError(QStringLiteral("ไม่สามารถหาโฟลเดอร์เอกสารได้"));
        // The time keeps exports apart to the second: 5 March 2025 at 14:07:09 gives
        // 20250305_140709. A second export within that second replaces the first.
        const QString path = folder + QStringLiteral("/รายงานรายจ่าย_")
            + core::Clock::now().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and puts it under the final name at commit(), so a
        // failed or short write leaves no partial workbook there. The order of the conditions
        // matters: commit() must come last, after the full length is confirmed.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw AppError(QStringLiteral("ไม่สามารถบันทึกไฟล์ได้: ") + file.errorString());
        return { Kind::saved, QStringLiteral("บันทึกไฟล์สำเร็จ: ") + path, path };
    } catch (...) {
        return { Kind::failed, QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure(), {} };
    }
}
