// The report workbooks as another reader sees them (Debian's python3-openpyxl): the merged title
// rows, the headings, one row per group, the empty row and the totals at 7 + n, amounts as
// "-1,234.50" and margins as "12.34%"; the file names; and a failed write that keeps the old file.
#include "../api/api_test_support.h"
#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/json_reader.h"
#include "providers/reports/cost_profit_report_state.h"
#include "providers/reports/purchase_expense_report_state.h"
#include "scripted_http_server.h"
#include "services/reports/report_workbooks.h"
#include "services/settings/database_management_service.h"
#include "temp_data_folder.h"
#include "workbook_readback.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using testsupport::ScriptedHttpServer;
using testsupport::ScriptedResponse;
using namespace Qt::StringLiterals;

using workbooktest::cell;
using workbooktest::cellInfo;
using workbooktest::readBack;

namespace {

// An export run to its end: the workbook is written on a worker.
FileOutcome exported(QCoro::Task<FileOutcome> task)
{
    // When the task yields no value, a failed outcome is substituted, so a caller's check reports
    // that message instead of dereferencing an empty optional.
    const auto run = tasktest::run(std::move(task));
    return run.value ? *run.value : FileOutcome { false, QStringLiteral("the export did not end"), {} };
}

} // namespace

// Every test runs against its own scripted server, data folder and downloads folder, which init()
// builds anew. The sheet tests write a workbook straight from a report struct. The export test
// goes through the state object, which loads from the server and saves into the temporary
// downloads folder.
class TstReportWorkbooks final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_data = std::make_unique<testsupport::TempDataFolder>();
        QVERIFY(m_data->isValid());
        m_downloads = std::make_unique<QTemporaryDir>();
        QVERIFY(m_downloads->isValid());
        // The lambda holds a copy of the path, so the provider never reaches into m_downloads.
        DatabaseManagementService::setDownloadsFolderProvider([path = m_downloads->path()] { return path; });
        m_server = std::make_unique<ScriptedHttpServer>();
        ApiConfig::resetForTests();
        // The server must exist by now because its base URL is read here. The "/api" suffix is why
        // the scripted routes start with that prefix.
        LocalModeConfig::setLocalMode(m_server->baseUrl().toString() + u"/api"_s, u"test"_s);
    }

    // The provider is cleared first, so nothing resolves to the temporary folder afterwards.
    // m_downloads itself lives on until the next init() replaces it or the test object is
    // destroyed.
    void cleanup()
    {
        DatabaseManagementService::setDownloadsFolderProvider({});
        m_server.reset();
        LocalModeConfig::resetForTests();
        m_data.reset();
    }

    void costProfitSheetReadsBack()
    {
        CostProfitReport report;
        // The first row is a loss: 1000 - 2234.5 = -1234.5, a margin of -123.45%. It checks the
        // minus sign together with the thousands separator.
        report.data = { { u"2025-03-01"_s, 1000, 2234.5, -1234.5, -123.45, 3 }, { u"2025-03-02"_s, 50, 10, 40, 80, 1 },
            { u"2025-03-03"_s, 0, 0, 0, 0, 0 } };
        // The 12.34 does not follow from the other figures (-1194.5 on 1050 would be negative), so
        // finding it in E10 shows that the totals row prints the summary's margin and does not
        // work it out.
        report.summary = { 1050, 5, 2244.5, -1194.5, 12.34, 4 };
        const QString path = m_downloads->filePath(u"cp.xlsx"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(workbook::writeXlsx(
            reportworkbooks::costProfitSheet(report, u"ร้านทดสอบ & Co"_s, QDate(2025, 3, 1), QDate(2025, 3, 7))));
        // Closing flushes QFile's buffer. Without it readBack(), which opens the file by its path,
        // could see a truncated workbook.
        file.close();
        const QJsonObject book = readBack(path);
        QVERIFY(!book.isEmpty());
        QCOMPARE(book.value(u"sheets"_s).toArray().first().toString(), u"Sheet1"_s);
        QCOMPARE(book.value(u"merges"_s).toArray(), (QJsonArray { u"A1:E1"_s, u"A2:E2"_s, u"A3:E3"_s }));
        QCOMPARE(cell(book, u"A1"_s), u"รายงานต้นทุนและกำไร"_s);
        QCOMPARE(cellInfo(book, u"A1"_s).value(u"size"_s).toDouble(), 16.0);
        QVERIFY(cellInfo(book, u"A1"_s).value(u"bold"_s).toBool());
        QCOMPARE(cellInfo(book, u"A1"_s).value(u"align"_s).toString(), u"center"_s);
        QCOMPARE(cell(book, u"A2"_s), u"ร้านทดสอบ & Co"_s);
        QCOMPARE(cell(book, u"A3"_s), u"วันที่: 01/03/2025 - 07/03/2025"_s);
        QCOMPARE(cell(book, u"E5"_s), u"อัตรากำไร (%)"_s);
        QCOMPARE(cell(book, u"D6"_s), u"-1,234.50"_s);
        QCOMPARE(cell(book, u"E6"_s), u"-123.45%"_s);
        QCOMPARE(cellInfo(book, u"D6"_s).value(u"align"_s).toString(), u"right"_s);
        QCOMPARE(cellInfo(book, u"D6"_s).value(u"type"_s).toString(), u"s"_s); // text, not a number
        // Three groups fill rows 6 to 8, so row 9 is the gap and the totals land in row 10, which
        // is 7 + 3.
        QVERIFY(cell(book, u"A9"_s).isEmpty());
        QCOMPARE(cell(book, u"A10"_s), u"รวมทั้งหมด"_s);
        QVERIFY(cellInfo(book, u"A10"_s).value(u"bold"_s).toBool());
        QCOMPARE(cell(book, u"E10"_s), u"12.34%"_s);
        QCOMPARE(cell(book, u"B10"_s), u"1,050.00"_s);
    }

    void purchaseSheetWithoutItemsOrShop()
    {
        PurchaseExpenseReport report;
        // The summary is filled although there are no items, so the figures in row 7 can only come
        // from it. The quantity is expected without a thousands separator, the expense with one.
        report.summary.totalQuantity = 12345;
        report.summary.totalExpense = 1234.5;
        const QString path = m_downloads->filePath(u"pe.xlsx"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(workbook::writeXlsx(
            reportworkbooks::purchaseExpenseSheet(report, QString(), QDate(2025, 3, 1), QDate(2025, 3, 7))));
        file.close();
        const QJsonObject book = readBack(path);
        QVERIFY(!book.isEmpty());
        // The empty shop name still has its merged row.
        QCOMPARE(book.value(u"merges"_s).toArray(), (QJsonArray { u"A1:D1"_s, u"A2:D2"_s, u"A3:D3"_s }));
        QCOMPARE(cell(book, u"D5"_s), u"ค่าเฉลี่ย"_s);
        QCOMPARE(cell(book, u"A7"_s), u"รวมทั้งหมด"_s);
        QCOMPARE(cell(book, u"B7"_s), u"12345"_s);
        QCOMPARE(cell(book, u"C7"_s), u"1,234.50"_s);
        QCOMPARE(reportworkbooks::purchaseExpenseFileName(QDate(2025, 3, 1), QDate(2025, 3, 7)),
            u"purchase_expense_report_2025-03-01_2025-03-07.xlsx"_s);
    }

    void exportWritesWholeAndAFailureKeepsTheOldFile()
    {
        CostProfitReportState state;
        // No report has been loaded yet, so the export ends with a message and must leave the
        // folder untouched.
        QCOMPARE(exported(state.exportWorkbook(u"x"_s)).message, u"ไม่มีข้อมูลรายงาน"_s);
        QVERIFY(QDir(m_downloads->path()).isEmpty());

        m_server->respondJson("GET", "/api/sales/reports/cost-profit", 200,
            { { u"success"_s, true }, { u"data"_s, QJsonObject { { u"data"_s, QJsonArray() } } } });
        state.setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 7));
        // setPeriod() starts the load by itself. The macro keeps the event loop running until the
        // answer has been read, and an empty group list still counts as a report.
        QTRY_VERIFY(state.report().has_value());
        const FileOutcome first = exported(state.exportWorkbook(u"ร้าน"_s));
        QVERIFY2(first.ok, qPrintable(first.message));
        QCOMPARE(first.path, m_downloads->path() + u"/cost_profit_report_2025-03-01_2025-03-07.xlsx"_s);
        QCOMPARE(first.message, u"บันทึกไฟล์สำเร็จ: "_s + first.path);
        const QJsonObject book = readBack(first.path);
        QCOMPARE(cell(book, u"A7"_s), u"รวมทั้งหมด"_s);

        // A second export of the same period replaces the file.
        QVERIFY(exported(state.exportWorkbook(u"ร้าน"_s)).ok);
        // The name is built from the period, so the same period gives the same path. A count of
        // one also shows that no temporary file was left beside it.
        QCOMPARE(QDir(m_downloads->path()).entryList(QDir::Files).size(), 1);

        // The folder cannot take the new file: the old one stays whole.
        QFile::setPermissions(m_downloads->path(), QFile::ReadOwner | QFile::ExeOwner);
        const QByteArray before = [&] {
            QFile old(first.path);
            return old.open(QIODevice::ReadOnly) ? old.readAll() : QByteArray();
        }();
        // A probe file tells whether the permission change has any effect for this user. It is
        // removed at once so that it does not stay among the exports.
        QFile blocker(first.path + u".tmp-block"_s);
        const bool writable = blocker.open(QIODevice::WriteOnly);
        blocker.close();
        blocker.remove();
        if (writable) {
            // Running as root: permissions do not stop the write, so take the folder away instead.
            QFile::setPermissions(m_downloads->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // The new path lies beneath a regular file, so no folder can exist or be created
            // there, whatever the user's rights.
            DatabaseManagementService::setDownloadsFolderProvider(
                [path = first.path]() -> QString { return path + u"/not-a-folder"_s; });
        }
        const FileOutcome failed = exported(state.exportWorkbook(u"ร้าน"_s));
        // Write access comes back before the checks, because a failing check returns at once and
        // QTemporaryDir could then not delete its contents.
        QFile::setPermissions(m_downloads->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!failed.ok);
        QVERIFY2(failed.message.startsWith(u"ดาวน์โหลด Excel ล้มเหลว: "_s), qPrintable(failed.message));
        QFile old(first.path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), before);
    }

    void documentsFolderWhenThereIsNoDownloads()
    {
        // An empty path stands for a missing Downloads folder. The flag decides what follows:
        // false passes the empty path on, true falls back to another folder. saveToDownloads()
        // throws instead of writing elsewhere.
        DatabaseManagementService::setDownloadsFolderProvider([] { return QString(); });
        QCOMPARE(downloadfiles::downloadsFolder(false), QString());
        QVERIFY(!downloadfiles::downloadsFolder(true).isEmpty());
        QVERIFY_THROWS_EXCEPTION(AppError, downloadfiles::saveToDownloads("x", u"a.txt"_s, u"a.txt"_s));
    }

private:
    std::unique_ptr<testsupport::TempDataFolder> m_data;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_downloads;
};

// The guiless main creates only a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TstReportWorkbooks)
#include "tst_report_workbooks.moc"
