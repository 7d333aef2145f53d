/*
 * Downloads two server-made workbooks, sales transactions and discounts, for a date range and
 * saves them to the user's folder. The range setters only store and notify; download() reads the
 * range when it is called. It then fetches the bytes, checks them, has a worker write the file and
 * passes the path to the opener, if one is set. Each report has its own running flag, so the two
 * can download side by side, while a second request for the same one returns at once.
 */
#include "providers/reports/special_reports_state.h"

#include "core/aside.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "services/reports/special_report_service.h"
#include "utils/date_time.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const core::Logger kLog { QStringLiteral("SpecialReportsState") };

QString prefixOf(SpecialReportsState::Report report)
{
    return report == SpecialReportsState::Report::salesTransactions ? QStringLiteral("sales_transactions_")
                                                                    : QStringLiteral("discount_report_");
}

// Writes the file whole, replacing one of that name only once every byte is written.
void writeWhole(const QString &path, const QByteArray &bytes)
{
    // A profile new to this machine may have no such folder yet.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("ไม่สามารถสร้างโฟลเดอร์ ") + folder);
    QSaveFile file(path);
    // The checks run in order and stop at the first failure. Without a successful commit,
    // QSaveFile leaves an existing file of that name as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(file.errorString());
}

} // namespace

SpecialReportsState::SpecialReportsState(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_service(std::make_shared<SpecialReportService>())
{
    m_end = core::Clock::now();
    // 2,592,000 seconds are 30 days: an end on 31 January gives a start on 1 January.
    m_start = m_end.addSecs(-2'592'000);
}

SpecialReportsState::~SpecialReportsState() = default;

bool SpecialReportsState::isDownloading(Report report) const
{
    return report == Report::salesTransactions ? m_sales : m_discounts;
}

// Stores the range as given, without checking its order; the other range setters end here, so each
// change notifies once.
void SpecialReportsState::setRange(const QDateTime &start, const QDateTime &end)
{
    m_start = start;
    m_end = end;
    notifyListeners();
}

// An invalid day is ignored without a notification, and the end of the range is kept.
void SpecialReportsState::setStartDate(QDate day)
{
    if (day.isValid())
        setRange(core::Clock::at(day, QTime(0, 0)), m_end);
}

void SpecialReportsState::setEndDate(QDate day)
{
    if (day.isValid())
        setRange(m_start, core::Clock::at(day, QTime(0, 0)));
}

void SpecialReportsState::setToday()
{
    const QDateTime now = core::Clock::now();
    // Both ends are the same moment, which is enough because the request and the file name use
    // only their dates.
    setRange(now, now);
}

void SpecialReportsState::setLast7Days()
{
    const QDateTime now = core::Clock::now();
    setRange(now.addSecs(-604'800), now);
}

void SpecialReportsState::setLast30Days()
{
    const QDateTime now = core::Clock::now();
    setRange(now.addSecs(-2'592'000), now);
}

void SpecialReportsState::setThisMonth()
{
    const QDate today = core::Clock::now().date();
    const QDate first(today.year(), today.month(), 1);
    // One month on and one day back finds the last day whatever the month's length: from 1
    // February 2024 it goes to 1 March, then 29 February. The end may therefore lie after today.
    setRange(core::Clock::at(first, QTime(0, 0)), core::Clock::at(first.addMonths(1).addDays(-1), QTime(0, 0)));
}

QString SpecialReportsState::saveFolder()
{
    // USERPROFILE is the Windows profile folder; where it is unset or empty, the documents folder
    // is used.
    const QString profile = qEnvironmentVariable("USERPROFILE");
    if (!profile.isEmpty())
        return QDir(profile).filePath(QStringLiteral("Downloads"));
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString SpecialReportsState::fileName(Report report) const
{
    return prefixOf(report) + datetime::toDateParam(m_start.date()) + u'_' + datetime::toDateParam(m_end.date())
        + QStringLiteral(".xlsx");
}

QCoro::Task<FileOutcome> SpecialReportsState::download(Report report)
{
    auto alive = core::aliveGuard(this);
    // This reference points into the state, so it is used only before the first await; afterwards
    // the flag is chosen again, once alive has been tested.
    bool &running = report == Report::salesTransactions ? m_sales : m_discounts;
    if (running)
        co_return FileOutcome {};
    running = true;
    notifyListeners();
    // What the download needs after an await is copied first: the screen may go meanwhile.
    const std::shared_ptr<SpecialReportService> service = m_service;
    const Opener opener = m_opener;
    // Name and dates are fixed together here, so a range changed during the download cannot put
    // other dates in the file's name.
    const QString name = fileName(report);
    const QString start = datetime::toDateParam(m_start.date());
    const QString end = datetime::toDateParam(m_end.date());
    FileOutcome outcome;
    try {
        QCoro::Task<ApiResponse> call = report == Report::salesTransactions
            ? service->downloadSalesTransactions(start, end)
            : service->downloadDiscountReport(start, end);
        ApiResponse answer = co_await std::move(call);
        // A workbook is a zip file; an error page that came back with a success status is not one.
        if (!answer.rawBody.startsWith("PK"))
            throw AppError(QStringLiteral("ไฟล์ที่ได้รับไม่ใช่ไฟล์ Excel"));
        const QString path = QDir::toNativeSeparators(QDir(saveFolder()).filePath(name));
        try {
            // The one copy of the file goes to a worker, which writes it whole beside its name
            // and then renames it.
            QFuture<core::Aside<void>> writing
                = core::runAside([path, bytes = std::exchange(answer.rawBody, {})] { writeWhole(path, bytes); });
            core::Aside<void> written = co_await writing;
            written.take();
            kLog.given(QStringLiteral("✅ File saved to: ") + path);
            // Reached only after the write has been awaited, so the opener gets the path of a
            // finished file.
            if (opener)
                opener(path);
        } catch (...) {
            kLog.given(QStringLiteral("❌ Error saving file: ") + describeCurrentFailure());
            // The inner handler only logs; rethrowing lets the outer one build the failed outcome
            // for the screen.
            throw;
        }
        outcome = { true,
            report == Report::salesTransactions ? QStringLiteral("✅ ดาวน์โหลดรายงาน Transaction การขายสำเร็จ")
                                                : QStringLiteral("✅ ดาวน์โหลดรายงานการใช้ส่วนลดสำเร็จ"),
            path };
    } catch (...) {
        outcome = { false, QStringLiteral("❌ เกิดข้อผิดพลาด: ") + describeCurrentFailure(), {} };
    }
    // With the state gone there is no flag to clear and no listener to tell. The caller gets an
    // empty outcome, even if the file was written.
    if (!alive)
        co_return FileOutcome {};
    (report == Report::salesTransactions ? m_sales : m_discounts) = false;
    notifyListeners();
    co_return outcome;
}
