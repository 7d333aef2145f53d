// The expense report's state without a window: the chart's grouping (first-seen order, local
// days, a label's total kept whole), the totals from the listed expenses, and the workbook read
// back cell by cell by another reader (Debian's python3-openpyxl).
#include "../api/api_test_support.h"
#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "providers/expenses/expense_provider.h"
#include "providers/expenses/expense_report_state.h"
#include "scripted_http_server.h"
#include "temp_data_folder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using testsupport::ScriptedHttpServer;
using namespace Qt::StringLiterals;

namespace {

// Builds one expense in the JSON shape the server sends. The one date argument fills expense_date,
// created_at and updated_at, and the id shapes the texts: id 1 gives the number EXP-1 and the
// description "รายการ 1", which workbook() looks for in columns A and D. The method is a
// QJsonValue so that a test can pass null for an expense without a payment method name.
QJsonObject expenseOn(qint64 id, const QString &date, double amount, const QString &category = u"rent"_s,
    const QJsonValue &method = u"เงินสด"_s)
{
    return { { u"id"_s, id }, { u"expense_number"_s, u"EXP-%1"_s.arg(id) }, { u"category"_s, category },
        { u"description"_s, u"รายการ %1"_s.arg(id) }, { u"amount"_s, amount }, { u"expense_date"_s, date },
        { u"payment_method_id"_s, 1 }, { u"payment_method_name"_s, method }, { u"created_by"_s, 1 },
        { u"created_at"_s, date }, { u"updated_at"_s, date } };
}

// The name is a QJsonValue because null is a case of its own: the tests then expect the label to
// come from the category key, so "rent" shows as "ค่าเช่า".
QJsonObject summary(const QString &category, const QJsonValue &name, int count, double total)
{
    return { { u"category"_s, category }, { u"category_name"_s, name }, { u"count"_s, count },
        { u"total_amount"_s, total } };
}

// The period is given as the instants of Bangkok's midnight: 2025-02-28T17:00Z is 1 March and
// 2025-03-30T17:00Z is 31 March, the two days workbook() expects in A2. The total of 99999 matches
// no sum of the test expenses, so a figure taken from it instead of from the list shows up at
// once.
ExpenseReport reportOf(const QJsonArray &summaries, const QJsonArray &expenses)
{
    return ExpenseReport::fromJson(
        { { u"start_date"_s, u"2025-02-28T17:00:00.000Z"_s }, { u"end_date"_s, u"2025-03-30T17:00:00.000Z"_s },
            { u"total_amount"_s, 99999 }, { u"category_summary"_s, summaries }, { u"expenses"_s, expenses } });
}

// Runs the reader script on the workbook and parses the JSON it prints. On failure it logs the
// script's error output and returns an empty object, so the caller's check of the sheet names
// fails instead of comparing stale data.
QJsonObject readBack(const QString &path)
{
    // The system interpreter comes first because the openpyxl package is installed for that one;
    // another python3 earlier in PATH may not have it.
    const QString interpreter = QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
    QProcess python;
    python.start(interpreter, { QStringLiteral(EXPENSE_TESTS_DIR) + u"/read_expense_workbook.py"_s, path });
    // waitForFinished is false both when the interpreter can't start and when it runs for more
    // than 60 seconds. The exit code then catches a script that ran but failed.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace

class TstExpenseReport final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each data row too, so both rows of workbook() get their own folder,
    // server and token. The configuration is reset before local mode is pointed at the new server,
    // whose address is known once it has been made. The "/api" suffix here is why the scripted
    // path below is "/api/expenses/report".
    void init()
    {
        m_data = std::make_unique<testsupport::TempDataFolder>();
        QVERIFY(m_data->isValid());
        m_server = std::make_unique<ScriptedHttpServer>();
        ApiConfig::resetForTests();
        LocalModeConfig::setLocalMode(m_server->baseUrl().toString() + u"/api"_s, u"test"_s);
        BaseApiService::storeToken(u"token-1"_s);
    }
    // Takes things down in the reverse order of init(): the server, then the configuration, and
    // the data folder last, so that the folder still exists while the configuration is reset.
    void cleanup()
    {
        m_server.reset();
        LocalModeConfig::resetForTests();
        m_data.reset();
    }

    void grouping()
    {
        // 5 March of two years, both sent as the instant of Bangkok's midnight, newest first.
        const ExpenseReport report
            = reportOf({ summary(u"rent"_s, QJsonValue::Null, 1, 100), summary(u"other"_s, u"ค่าเช่า"_s, 2, 250),
                           summary(u"salary"_s, QJsonValue::Null, 1, 50) },
                { expenseOn(1, u"2025-03-04T17:00:00.000Z"_s, 100), expenseOn(2, u"2024-03-04T17:00:00.000Z"_s, 250),
                    expenseOn(3, u"2025-03-06T17:00:00.000Z"_s, 50) });
        using Bars = ExpenseReportState::Bars;
        // Two totals of one name: one bar where the name first came, holding the later total.
        QCOMPARE(ExpenseReportState::groupedData(report, u"category"_s),
            (Bars { { u"ค่าเช่า"_s, 250.0 }, { u"เงินเดือน"_s, 50.0 } }));
        // The day label has no year, so 5 March 2025 and 5 March 2024 fall into one bar: 100 + 250
        // = 350. Here amounts are added up, unlike the category totals above, where the later one
        // replaces the earlier.
        QCOMPARE(
            ExpenseReportState::groupedData(report, u"date"_s), (Bars { { u"05/03"_s, 350.0 }, { u"07/03"_s, 50.0 } }));
        // The month label does carry the year, so the same two expenses part again: March 2025
        // holds 100 + 50 = 150 and March 2024 holds 250. March 2025 stands first because its
        // expense comes first in the list, not because of any sorting by date.
        const Bars months = ExpenseReportState::groupedData(report, u"month"_s);
        QCOMPARE(months.size(), 2);
        QCOMPARE(months.at(0).first, ExpenseReportState::monthLabel(QDate(2025, 3, 1)));
        QCOMPARE(months.at(0).second, 150.0);
        QCOMPARE(months.at(1).first, ExpenseReportState::monthLabel(QDate(2024, 3, 1)));
        QVERIFY(months.at(0).first.endsWith(u" 2025"_s));
        // An unknown grouping name gives no bars rather than falling back to another grouping.
        QVERIFY(ExpenseReportState::groupedData(report, u"year"_s).isEmpty());
        QVERIFY(ExpenseReportState::groupedData(reportOf({}, {}), u"category"_s).isEmpty());
    }

    // The number of summary rows moves everything below them, so the layout is checked with none
    // and with three.
    void workbook_data()
    {
        QTest::addColumn<int>("summaries");
        QTest::newRow("no summaries") << 0;
        QTest::newRow("three summaries") << 3;
    }

    void workbook()
    {
        QFETCH(int, summaries);
        QJsonArray totals;
        for (int i = 0; i < summaries; ++i)
            totals.append(summary(ExpenseCategory::keys().at(i), QJsonValue::Null, i + 1, 1000.5 * (i + 1)));
        // The second expense covers the fallbacks: its category "travel" is expected back as the
        // bare key, and its null payment method as "-". The amounts add up to 1234.5 + 0.25 =
        // 1234.75.
        const QJsonArray expenses { expenseOn(1, u"2025-03-04T17:00:00.000Z"_s, 1234.5),
            expenseOn(2, u"2025-03-05T17:00:00.000Z"_s, 0.25, u"travel"_s, QJsonValue::Null) };
        m_server->respondJson("GET", "/api/expenses/report", 200,
            QJsonObject { { u"success"_s, true }, { u"data"_s, reportOf(totals, expenses).toJson() } });
        ExpenseProvider holder;
        ExpenseReportState state(holder);
        // Before a report is loaded the export must end with noReport, whatever folder it is
        // given.
        QCOMPARE(state.exportWorkbook(u"/nowhere"_s).ending, ExpenseReportState::ExportEnding::noReport);
        auto loaded = tasktest::start(state.load());
        QVERIFY(testsupport::waitFor([&] { return loaded->done; }));
        QVERIFY2(state.report(), qPrintable(state.errorText()));
        QCOMPARE(state.totalAmount(), 1234.75);

        // The folder and the workbook in it are deleted when this object goes out of scope.
        QTemporaryDir folder;
        const ExpenseReportState::ExportOutcome saved = state.exportWorkbook(folder.path());
        QCOMPARE(saved.ending, ExpenseReportState::ExportEnding::saved);
        QVERIFY(QFileInfo(saved.path).fileName().startsWith(u"รายงานรายจ่าย_"_s));
        QVERIFY(saved.path.endsWith(u".xlsx"_s));
        const QJsonObject book = readBack(saved.path);
        // The report goes on a second sheet, and the first, Sheet1, stays in the book without any
        // cells.
        QCOMPARE(book.value(u"names"_s).toArray(), (QJsonArray { u"Sheet1"_s, u"รายงานรายจ่าย"_s }));
        QVERIFY(book[u"sheets"_s][u"Sheet1"_s][u"cells"_s].toObject().isEmpty());
        const QJsonObject sheet = book[u"sheets"_s][u"รายงานรายจ่าย"_s].toObject();
        const QJsonObject cells = sheet.value(u"cells"_s).toObject();
        // A missing cell gives an empty object, whose text is the same as an empty cell's. Rows
        // that must be blank are therefore checked with cells.contains().
        const auto at = [&cells](const QString &ref) { return cells.value(ref).toObject(); };
        const auto value = [&at](const QString &ref) { return at(ref).value(u"value"_s); };

        QCOMPARE(value(u"A1"_s).toString(), u"รายงานรายจ่าย"_s);
        QCOMPARE(at(u"A1"_s).value(u"size"_s).toDouble(), 18.0);
        QVERIFY(at(u"A1"_s).value(u"bold"_s).toBool());
        QCOMPARE(at(u"A1"_s).value(u"align"_s).toString(), u"center"_s);
        QCOMPARE(value(u"A2"_s).toString(), u"ช่วงเวลา: 01/03/2025 - 31/03/2025"_s);
        QCOMPARE(at(u"A2"_s).value(u"align"_s).toString(), u"center"_s);
        QCOMPARE(sheet.value(u"merges"_s).toArray(), (QJsonArray { u"A1:F1"_s, u"A2:F2"_s }));
        QVERIFY(!cells.contains(u"A3"_s));
        QCOMPARE(value(u"A4"_s).toString(), u"รายจ่ายทั้งหมด:"_s);
        // The listed expenses' sum, not the server's 99999; both figures as text.
        QCOMPARE(value(u"B4"_s).toString(), u"฿1,234.75"_s);
        QCOMPARE(at(u"B4"_s).value(u"type"_s).toString(), u"s"_s);
        QCOMPARE(value(u"A5"_s).toString(), u"จำนวนรายการ:"_s);
        QCOMPARE(value(u"B5"_s).toString(), u"2"_s);
        QCOMPARE(at(u"B5"_s).value(u"type"_s).toString(), u"s"_s);
        QVERIFY(!cells.contains(u"A6"_s));
        QCOMPARE(value(u"A7"_s).toString(), u"สรุปตามหมวดหมู่"_s);
        QCOMPARE(at(u"A7"_s).value(u"size"_s).toDouble(), 14.0);
        const QStringList summaryHeads { u"หมวดหมู่"_s, u"จำนวนรายการ"_s, u"ยอดรวม (บาท)"_s };
        for (int c = 0; c < summaryHeads.size(); ++c) {
            const QJsonObject head = at(QChar(u'A' + c) + u"8"_s);
            QCOMPARE(head.value(u"value"_s).toString(), summaryHeads.at(c));
            QVERIFY(head.value(u"bold"_s).toBool());
            QCOMPARE(head.value(u"fill"_s).toString(), u"FF2196F3"_s);
            QCOMPARE(head.value(u"color"_s).toString(), u"FFFFFFFF"_s);
        }
        // The summary rows start at row 9. For i = 0, A9 holds the label of the first key, B9 the
        // count 1 and C9 1000.5. Unlike B5, these counts are numeric cells.
        for (int i = 0; i < summaries; ++i) {
            const QString row = QString::number(9 + i);
            QCOMPARE(value(u"A"_s + row).toString(), ExpenseCategory::getName(ExpenseCategory::keys().at(i)));
            QCOMPARE(value(u"B"_s + row).toVariant(), QVariant(qlonglong(i + 1)));
            QCOMPARE(at(u"B"_s + row).value(u"type"_s).toString(), u"n"_s);
            QCOMPARE(value(u"C"_s + row).toDouble(), 1000.5 * (i + 1));
        }
        // One blank row follows the summaries, then the heading, the column heads and the
        // expenses. With no summaries these are rows 9, 10, 11 and 12; with three they are 12, 13,
        // 14 and 15.
        QVERIFY(!cells.contains(u"A"_s + QString::number(9 + summaries)));
        const QString heading = QString::number(10 + summaries);
        QCOMPARE(value(u"A"_s + heading).toString(), u"รายละเอียดรายจ่าย"_s);
        QCOMPARE(at(u"A"_s + heading).value(u"size"_s).toDouble(), 14.0);
        const QStringList heads { u"เลขที่"_s, u"วันที่"_s, u"หมวดหมู่"_s, u"รายละเอียด"_s, u"จำนวนเงิน"_s, u"วิธีชำระ"_s };
        for (int c = 0; c < heads.size(); ++c) {
            const QJsonObject head = at(QChar(u'A' + c) + QString::number(11 + summaries));
            QCOMPARE(head.value(u"value"_s).toString(), heads.at(c));
            QCOMPARE(head.value(u"fill"_s).toString(), u"FF2196F3"_s);
        }
        const QString first = QString::number(12 + summaries);
        const QString second = QString::number(13 + summaries);
        QCOMPARE(value(u"A"_s + first).toString(), u"EXP-1"_s);
        // The instant sent was 17:00 UTC on 4 March, so the cell must show the local day, the 5th.
        QCOMPARE(value(u"B"_s + first).toString(), u"05/03/2025"_s);
        QCOMPARE(value(u"C"_s + first).toString(), u"ค่าเช่า"_s);
        QCOMPARE(value(u"D"_s + first).toString(), u"รายการ 1"_s);
        QCOMPARE(value(u"E"_s + first).toDouble(), 1234.5);
        QCOMPARE(at(u"E"_s + first).value(u"type"_s).toString(), u"n"_s);
        QCOMPARE(value(u"F"_s + first).toString(), u"เงินสด"_s);
        QCOMPARE(value(u"C"_s + second).toString(), u"travel"_s);
        QCOMPARE(value(u"E"_s + second).toDouble(), 0.25);
        QCOMPARE(value(u"F"_s + second).toString(), u"-"_s);
        // The row after the second expense is empty: the table ends without a total line.
        QVERIFY(!cells.contains(u"A"_s + QString::number(14 + summaries)));
        const QJsonObject widths = sheet.value(u"widths"_s).toObject();
        const QList<double> expected { 20, 15, 20, 40, 15, 20 };
        for (int c = 0; c < expected.size(); ++c)
            QCOMPARE(widths.value(QString(QChar(u'A' + c))).toDouble(), expected.at(c));
    }

private:
    // Members are destroyed in reverse order, so the server goes before the folder here as well,
    // as in cleanup().
    std::unique_ptr<testsupport::TempDataFolder> m_data;
    std::unique_ptr<ScriptedHttpServer> m_server;
};

// The guiless main creates a QCoreApplication, so this test needs no display.
QTEST_GUILESS_MAIN(TstExpenseReport)
#include "tst_expense_report.moc"
