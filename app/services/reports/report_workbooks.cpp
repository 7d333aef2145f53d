/*
 * Lays out the report models as workbook sheets and names their files. Each sheet function creates
 * a SheetBuilder, whose constructor writes the caption, shop and period in rows 1 to 3, then adds
 * headings, data and totals while keeping its own row counter, and finally takes the sheet out.
 * Totals come from the report or the caller, except the product quantity of the sales sheet, which
 * is summed here. Rows are counted from 1 and columns from 0. Amounts and percentages are written
 * as formatted text, while most counts go in as numeric cells.
 */
#include "services/reports/report_workbooks.h"

#include "utils/date_time.h"
#include "utils/number_format.h"

namespace reportworkbooks {

namespace {

using workbook::CellStyle;

// Each value is the position of its entry in the styles list that SheetBuilder fills, so the two
// must keep the same order and length: number is 3 and picks the fourth entry, aligned right.
enum Style { title, heading, text, number, totalCaption, totalNumber, subtitle };

// Builds a sheet row by row in the shared layout.
class SheetBuilder
{
public:
    SheetBuilder(int columns, const QString &caption, const QString &shopName, QDate start, QDate end)
        : SheetBuilder(columns, caption, shopName, datetime::formatDate(start), datetime::formatDate(end))
    {
    }
    // The period's ends as the date row writes them.
    SheetBuilder(int columns, const QString &caption, const QString &shopName, const QString &start, const QString &end)
        : m_columns(columns)
    {
        m_sheet.styles = { { true, 16, CellStyle::Align::center }, { true, 0, CellStyle::Align::center },
            { false, 0, CellStyle::Align::left }, { false, 0, CellStyle::Align::right },
            { true, 0, CellStyle::Align::standard }, { true, 0, CellStyle::Align::right },
            { true, 14, CellStyle::Align::left } };
        // Room for eight full rows, 40 cells for a sheet of five columns; a longer report makes
        // the list grow.
        m_sheet.cells.reserve(8 * columns);
        merged(1, caption, title);
        merged(2, shopName, text);
        merged(3, QStringLiteral("วันที่: ") + start + QStringLiteral(" - ") + end, text);
    }

    // Writes the texts from column 0 on without checking them against the sheet's column count;
    // the first cell takes its own style, so a label can differ from the figures beside it.
    void row(int row, const QStringList &texts, Style first, Style rest)
    {
        for (int column = 0; column < texts.size(); ++column)
            m_sheet.cells.append({ row, column, texts.at(column), column == 0 ? first : rest });
    }

    void cell(int row, int column, const QString &value, Style style)
    {
        m_sheet.cells.append({ row, column, value, style });
    }
    // Unlike cell, this stores a numeric cell. The double holds whole numbers exactly up to 2^53,
    // far above a usual count.
    void count(int row, int column, qint64 value, Style style)
    {
        m_sheet.cells.append(workbook::Cell::numberAt(row, column, double(value), style));
    }

    // A cell merged over the sheet's columns.
    void merged(int row, const QString &value, Style style)
    {
        // The value sits in column 0 and the merge runs to the last column: five columns merge 0
        // to 4, A to E.
        m_sheet.cells.append({ row, 0, value, style });
        m_sheet.merges.append({ row, 0, m_columns - 1 });
    }

    // Moves the sheet out, so this must be the last call on a builder.
    workbook::Sheet take() { return std::move(m_sheet); }

private:
    int m_columns;
    workbook::Sheet m_sheet;
};

// Two decimals with grouped digits; salesSheet also passes this function to salesreport::cellText,
// so its signature matters there.
QString grouped(double value)
{
    return numfmt::formatGrouped(value, 2);
}

// The value is already a percentage and is not multiplied: 12.5 gives "12.50%".
QString percent(double value)
{
    return numfmt::formatFixed(value, 2) + u'%';
}

// The stem brings its own trailing underscore; only the one between the two days is added here.
QString fileName(const QString &stem, QDate start, QDate end)
{
    return stem + datetime::toDateParam(start) + u'_' + datetime::toDateParam(end) + QStringLiteral(".xlsx");
}

} // namespace

workbook::Sheet costProfitSheet(const CostProfitReport &report, const QString &shopName, QDate start, QDate end)
{
    SheetBuilder sheet(5, QStringLiteral("รายงานต้นทุนและกำไร"), shopName, start, end);
    sheet.row(5,
        { QStringLiteral("ช่วงเวลา"), QStringLiteral("รายได้"), QStringLiteral("ต้นทุน"), QStringLiteral("กำไร"),
            QStringLiteral("อัตรากำไร (%)") },
        heading, heading);
    int row = 6;
    for (const CostProfitDataItem &item : report.data)
        sheet.row(row++,
            { item.label, grouped(item.revenue), grouped(item.cost), grouped(item.profit), percent(item.profitMargin) },
            text, number);
    const CostProfitSummary &s = report.summary;
    // After the loop, row is the first free row, and one more leaves a gap: three items fill rows
    // 6 to 8, row 9 stays empty and the totals stand in row 10. Without items they stand in row 7.
    sheet.row(row + 1,
        { QStringLiteral("รวมทั้งหมด"), grouped(s.totalRevenue), grouped(s.totalCost), grouped(s.totalProfit),
            percent(s.profitMargin) },
        totalCaption, totalNumber);
    return sheet.take();
}

workbook::Sheet purchaseExpenseSheet(
    const PurchaseExpenseReport &report, const QString &shopName, QDate start, QDate end)
{
    SheetBuilder sheet(4, QStringLiteral("รายงานค่าใช้จ่ายการจัดซื้อ"), shopName, start, end);
    sheet.row(5,
        { QStringLiteral("ช่วงเวลา"), QStringLiteral("จำนวนสินค้า"), QStringLiteral("ค่าใช้จ่ายรวม"),
            QStringLiteral("ค่าเฉลี่ย") },
        heading, heading);
    int row = 6;
    for (const PurchaseExpenseDataItem &item : report.data)
        sheet.row(row++,
            { item.label, QString::number(item.totalQuantity), grouped(item.totalExpense),
                grouped(item.averageExpensePerPurchase) },
            text, number);
    const PurchaseExpenseSummary &s = report.summary;
    // The last column changes its meaning here: the rows show the average per purchase, the totals
    // the average per group. Quantities are plain digits without grouping, as in the rows.
    sheet.row(row + 1,
        { QStringLiteral("รวมทั้งหมด"), QString::number(s.totalQuantity), grouped(s.totalExpense),
            grouped(s.averageExpensePerGroup) },
        totalCaption, totalNumber);
    return sheet.take();
}

workbook::Sheet salesSheet(const SalesReport &report, const QString &groupBy, const QString &shopName,
    std::optional<QDate> start, std::optional<QDate> end)
{
    // Turns an optional day into text, which is why this sheet uses the builder's constructor that
    // takes strings.
    const auto day
        = [](const std::optional<QDate> &d) { return d ? datetime::formatDate(*d) : QStringLiteral("ทั้งหมด"); };
    SheetBuilder sheet(3, QStringLiteral("รายงานยอดขาย"), shopName, day(start), day(end));
    // The grouping decides the columns, and headings and cells both follow this list, so they stay
    // aligned.
    const QList<SalesReportColumn> columns = salesreport::columnsFor(groupBy);
    QStringList headings;
    for (SalesReportColumn column : columns)
        headings.append(salesreport::heading(column, groupBy));
    sheet.row(5, headings, heading, heading);
    int row = 6;
    double quantity = 0;
    for (const SalesReportDataItem &item : report.data) {
        for (int at = 0; at < columns.size(); ++at) {
            const SalesReportColumn column = columns.at(at);
            // The bill count is the one column written as a numeric cell; the others go through
            // cellText, and isNumeric chooses their style.
            if (column == SalesReportColumn::bills)
                sheet.count(row, at, item.transactionCount, number);
            else
                sheet.cell(row, at, salesreport::cellText(item, column, &grouped),
                    salesreport::isNumeric(column) ? number : text);
        }
        // An item without a quantity adds 0. The sum is kept for every grouping but written for
        // "product" alone.
        quantity += item.totalQuantity.value_or(0.0);
        ++row;
    }
    const int totals = row + 1;
    sheet.cell(totals, 0, QStringLiteral("รวมทั้งหมด"), heading);
    // Column 2 is fixed, not looked up, so it depends on the column order columnsFor gives for
    // "product".
    if (groupBy == u"product")
        sheet.cell(totals, 2, numfmt::formatGroupedUpTo(quantity, 2), totalNumber);
    // The sales total goes under the sales column and the bill total one column to its right: with
    // sales at 1, the bills go to 2. columnsFor must therefore include sales, as indexOf gives -1
    // for a missing column, and keep bills directly after it.
    const int sales = int(columns.indexOf(SalesReportColumn::sales));
    sheet.cell(totals, sales, grouped(report.summary.totalSales), totalNumber);
    sheet.count(totals, sales + 1, report.summary.totalTransactions, totalNumber);
    return sheet.take();
}

QString salesFileName(std::optional<QDate> start, std::optional<QDate> end)
{
    // The shared fileName needs real dates, so optional days are handled here: a start without an
    // end gives a name ending in "_all.xlsx".
    const auto day
        = [](const std::optional<QDate> &d) { return d ? datetime::toDateParam(*d) : QStringLiteral("all"); };
    return QStringLiteral("sales_report_") + day(start) + u'_' + day(end) + QStringLiteral(".xlsx");
}

workbook::Sheet paymentMethodSheet(const PaymentMethodReport &report, const QString &shopName, QDate start, QDate end)
{
    SheetBuilder sheet(5, QStringLiteral("รายงานการชำระเงิน"), shopName, start, end);
    // The blocks start in row 5, where the simpler sheets have their headings, and each block
    // moves this counter on.
    int row = 5;
    for (const PaymentMethodPeriodData &period : report.data) {
        sheet.merged(row++, QStringLiteral("ช่วงเวลา: ") + period.period, subtitle);
        sheet.row(row++,
            { QStringLiteral("วิธีชำระเงิน"), QStringLiteral("จำนวนรายการ"), QStringLiteral("ยอดเงิน"),
                QStringLiteral("สัดส่วน (%)"), QStringLiteral("ค่าเฉลี่ย") },
            heading, heading);
        for (const PaymentMethodDetail &detail : period.paymentMethods) {
            sheet.cell(row, 0, detail.methodName, text);
            sheet.count(row, 1, detail.transactionCount, number);
            sheet.cell(row, 2, grouped(detail.totalAmount), number);
            sheet.cell(row, 3, percent(detail.percentage), number);
            sheet.cell(row, 4, grouped(detail.averageAmount), number);
            ++row;
        }
        sheet.cell(row, 0, QStringLiteral("รวม ") + period.period, totalCaption);
        sheet.count(row, 1, period.periodTotalTransactions, totalNumber);
        sheet.cell(row, 2, grouped(period.periodTotalAmount), totalNumber);
        // Skips the total row and one empty row: with two methods, the title is in row 5, headings
        // in 6, methods in 7 and 8, the total in 9 and the next title in 11.
        row += 2;
    }
    // The counter already stands past the empty row, so no gap is added. Without periods, this
    // total lands in row 5.
    sheet.cell(row, 0, QStringLiteral("รวมทั้งหมด"), subtitle);
    sheet.count(row, 1, report.summary.totalTransactions, totalNumber);
    sheet.cell(row, 2, grouped(report.summary.totalAmount), totalNumber);
    return sheet.take();
}

workbook::Sheet posTerminalSheet(const PosTerminalSalesReport &report, const QString &shopName, QDate start, QDate end)
{
    SheetBuilder sheet(7, QStringLiteral("รายงานยอดขายจุดขาย"), shopName, start, end);
    int row = 5;
    for (const TerminalSalesData &terminal : report.data) {
        sheet.merged(row++, QStringLiteral("Terminal: ") + terminal.terminalName, subtitle);
        sheet.row(row++,
            { QStringLiteral("ช่วงเวลา"), QStringLiteral("จำนวนบิล"), QStringLiteral("ยอดขายก่อนภาษี"),
                QStringLiteral("ภาษี"), QStringLiteral("ยอดขายรวม"), QStringLiteral("เงินทอน"),
                QStringLiteral("ยอดเฉลี่ย") },
            heading, heading);
        for (const TerminalPeriodData &period : terminal.periods) {
            sheet.cell(row, 0, period.timeLabel, text);
            sheet.count(row, 1, period.transactionCount, number);
            int column = 2;
            // The order of this list must match headings 2 to 6: before tax, tax, total, change,
            // average.
            for (double value :
                { period.totalSubtotal, period.totalTax, period.totalSales, period.totalChange, period.averageSale })
                sheet.cell(row, column++, grouped(value), number);
            ++row;
        }
        sheet.cell(row, 0, QStringLiteral("รวม ") + terminal.terminalName, totalCaption);
        sheet.count(row, 1, terminal.totalTransactions, totalNumber);
        // Column 4 is the total sales column of the rows above; the other amounts get no total.
        sheet.cell(row, 4, grouped(terminal.totalSales), totalNumber);
        row += 2;
    }
    sheet.cell(row, 0, QStringLiteral("รวมทั้งหมด"), subtitle);
    sheet.count(row, 1, report.summary.totalTransactions, totalNumber);
    sheet.cell(row, 4, grouped(report.summary.totalSales), totalNumber);
    return sheet.take();
}

// Takes raw JSON workers and ready totals; nothing is summed here. shareOf is called once per
// worker and must hold a function when the list is not empty, since calling an empty std::function
// throws.
workbook::Sheet workerSalesSheet(const QList<QJsonObject> &workers, double totalSales, qint64 totalTransactions,
    double averagePerWorker, const QString &totalShare, const std::function<QString(const QJsonObject &)> &shareOf,
    const QString &shopName, QDate start, QDate end)
{
    SheetBuilder sheet(6, QStringLiteral("รายงานยอดขายจำแนกตาม Worker"), shopName, start, end);
    // A fourth merged row under the builder's three, which is why the headings move to row 6 and
    // the workers start in row 7.
    sheet.merged(4,
        QStringLiteral("ยอดขายรวม: ") + grouped(totalSales) + QStringLiteral(" บาท | จำนวนรายการ: ")
            + QString::number(totalTransactions) + QStringLiteral(" | ยอดเฉลี่ย/Worker: ") + grouped(averagePerWorker)
            + QStringLiteral(" บาท"),
        totalCaption);
    sheet.row(6,
        { QStringLiteral("Worker"), QStringLiteral("เบอร์โทร"), QStringLiteral("จำนวนรายการ"), QStringLiteral("ยอดขาย"),
            QStringLiteral("ยอดเฉลี่ย"), QStringLiteral("%") },
        heading, heading);
    int row = 7;
    for (const QJsonObject &worker : workers) {
        // A missing or non-text member shows "-", but an empty text stays empty.
        const auto textOr = [&worker](const char *key) {
            const QJsonValue value = worker.value(QLatin1StringView(key));
            return value.isString() ? value.toString() : QStringLiteral("-");
        };
        sheet.cell(row, 0, textOr("worker_name"), text);
        sheet.cell(row, 1, textOr("worker_phone"), text);
        // Missing or non-numeric members read as 0 here and in the two amounts below, so a count
        // sent as the text "5" shows 0.
        sheet.count(row, 2, worker.value(u"sales_count").toInteger(), number);
        sheet.cell(row, 3, grouped(worker.value(u"total_amount").toDouble()), number);
        sheet.cell(row, 4, grouped(worker.value(u"average_sale").toDouble()), number);
        sheet.cell(row, 5, shareOf(worker), number);
        ++row;
    }
    // Two workers fill rows 7 and 8, so the totals stand in row 10; the average column stays empty
    // there.
    sheet.cell(row + 1, 0, QStringLiteral("รวมทั้งหมด"), totalCaption);
    sheet.count(row + 1, 2, totalTransactions, totalNumber);
    sheet.cell(row + 1, 3, grouped(totalSales), totalNumber);
    sheet.cell(row + 1, 5, totalShare, totalNumber);
    return sheet.take();
}

QString workerSalesFileName(QDate start, QDate end)
{
    return fileName(QStringLiteral("worker_sales_report_"), start, end);
}

QString posTerminalFileName(QDate start, QDate end)
{
    return fileName(QStringLiteral("pos_terminal_report_"), start, end);
}

QString paymentMethodFileName(QDate start, QDate end)
{
    return fileName(QStringLiteral("payment_method_report_"), start, end);
}

QString costProfitFileName(QDate start, QDate end)
{
    return fileName(QStringLiteral("cost_profit_report_"), start, end);
}

QString purchaseExpenseFileName(QDate start, QDate end)
{
    return fileName(QStringLiteral("purchase_expense_report_"), start, end);
}

} // namespace reportworkbooks
