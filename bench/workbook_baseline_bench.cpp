// The least the sales report's workbook of 100,000 product rows can cost: the same cells (title,
// headings, each row's name, barcode, quantity, average price, sales and bills, the total) written
// by libxlsxwriter straight, without styles or merged cells, and read back as the file's bytes.
// A program of its own: libxlsxwriter and QuaZip both carry minizip, and in one process one
// library's zip calls would land in the other's.
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

void BM_SalesReportWorkbookBaseline(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir folder;
    const QByteArray path = folder.filePath(QStringLiteral("baseline.xlsx")).toUtf8();
    qsizetype bytes = 0;
    for (auto _ : state) {
        lxw_workbook *book = workbook_new(path.constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        worksheet_write_string(sheet, 0, 0, "รายงานยอดขาย", nullptr);
        const char *headings[] = { "สินค้า", "บาร์โค้ด", "จำนวนขาย", "ราคาเฉลี่ย", "ยอดขาย", "จำนวนบิล" };
        for (int column = 0; column < 6; ++column)
            worksheet_write_string(sheet, 4, lxw_col_t(column), headings[column], nullptr);
        double total = 0;
        for (int i = 0; i < rows; ++i) {
            const lxw_row_t row = lxw_row_t(5 + i);
            const double quantity = 1.5 + i % 97;
            const double sales = 250.0 + i * 1.75;
            total += sales;
            const QByteArray label = QStringLiteral("สินค้าตัวอย่างหมายเลข %1 (ขนาดใหญ่)").arg(i).toUtf8();
            const QByteArray barcode = QStringLiteral("885%1").arg(i, 10, 10, QLatin1Char('0')).toUtf8();
            worksheet_write_string(sheet, row, 0, label.constData(), nullptr);
            worksheet_write_string(sheet, row, 1, barcode.constData(), nullptr);
            worksheet_write_number(sheet, row, 2, quantity, nullptr);
            worksheet_write_string(sheet, row, 3, QByteArray::number(sales / quantity, 'f', 2).constData(), nullptr);
            worksheet_write_string(sheet, row, 4, QByteArray::number(sales, 'f', 2).constData(), nullptr);
            worksheet_write_number(sheet, row, 5, double(1 + i % 40), nullptr);
        }
        worksheet_write_string(sheet, lxw_row_t(6 + rows), 0, "รวมทั้งหมด", nullptr);
        worksheet_write_string(sheet, lxw_row_t(6 + rows), 4, QByteArray::number(total, 'f', 2).constData(), nullptr);
        if (workbook_close(book) != LXW_NO_ERROR) {
            state.SkipWithError("libxlsxwriter failed");
            return;
        }
        QFile written(QString::fromUtf8(path));
        if (!written.open(QIODevice::ReadOnly)) {
            state.SkipWithError("no workbook written");
            return;
        }
        const QByteArray book_bytes = written.readAll();
        bytes = book_bytes.size();
        benchmark::DoNotOptimize(book_bytes.constData());
    }
    state.counters["bytes"] = double(bytes);
}

} // namespace

BENCHMARK(BM_SalesReportWorkbookBaseline)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
