/*
 * Holds the report screen's filters and turns them, with the loaded logs, into display texts. The
 * setters only store a value and notify; a filter reaches the server when loadLogs copies it and
 * hands it to DubiousLogProvider. Logs, summary and loading flag are read straight from that
 * provider, whose change signal is passed on to this state's listeners, while the user list is
 * copied here after its load. Both loads are coroutines that can outlast this object, so each
 * checks a guard after its wait before touching members.
 */
#include "providers/reports/dubious_log_report_state.h"

#include "core/clock.h"
#include "core/coro.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/users/user_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

namespace {

constexpr qint64 kWeekSeconds = 604800;

QString dayText(const std::optional<QDateTime> &date, const QString &none)
{
    return date ? core::Clock::inShop(*date).toString(QStringLiteral("dd/MM/yyyy")) : none;
}

// An unset date stays unset, so the request carries no value for that bound instead of an empty
// text.
std::optional<QString> dateParam(const std::optional<QDateTime> &date)
{
    if (!date)
        return std::nullopt;
    return datetime::toDateParam(*date);
}

} // namespace

DubiousLogReportState::DubiousLogReportState(DubiousLogProvider &logs, UserProvider &users, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_logs(logs)
    , m_usersHolder(users)
{
    // With this object as receiver, Qt drops the connection when it is destroyed, though the
    // provider may live on.
    connect(&m_logs, &DubiousLogProvider::changed, this, &DubiousLogReportState::notifyListeners);
}

void DubiousLogReportState::open()
{
    // One clock reading serves both ends, so the period is exactly 7 × 86,400 = 604,800 seconds
    // long. It must be stored before the loads start, because loadLogs reads it at once.
    const QDateTime now = core::Clock::now();
    m_start = now.addSecs(-kWeekSeconds);
    m_end = now;
    notifyListeners();
    core::runDetached(loadUsers(), QStringLiteral("DubiousLogReportState"));
    core::runDetached(loadLogs(), QStringLiteral("DubiousLogReportState"));
}

QCoro::Task<void> DubiousLogReportState::loadLogs()
{
    auto alive = core::aliveGuard(this);
    // The filters are copied before the wait, so a setter called meanwhile changes the next load,
    // not this one.
    const std::optional<QString> start = dateParam(m_start);
    const std::optional<QString> end = dateParam(m_end);
    const std::optional<QString> type = m_operationType;
    const std::optional<qint64> user = m_userId;
    QString failure;
    try {
        co_await m_logs.loadLogs(start, end, type, user);
    } catch (...) {
        // The text is taken inside the handler because the exception is current only there.
        failure = describeCurrentFailure();
    }
    if (!alive || failure.isEmpty())
        co_return;
    Q_EMIT loadFailed(QStringLiteral("เกิดข้อผิดพลาดในการโหลดข้อมูล: ") + failure);
}

QCoro::Task<void> DubiousLogReportState::loadUsers()
{
    auto alive = core::aliveGuard(this);
    UserProvider *holder = &m_usersHolder;
    // The provider is not owned here and may go during the wait; the QPointer then turns null and
    // the raw pointer is left unused.
    const QPointer<UserProvider> holderAlive(holder);
    co_await holder->loadUsers();
    if (!alive || !holderAlive)
        co_return;
    // Taken over after a failed load too: whatever list the provider then holds is shown, and its
    // errorText is reported afterwards.
    m_users = holder->users();
    notifyListeners();
    if (!holder->errorText().isEmpty())
        Q_EMIT loadFailed(QStringLiteral("เกิดข้อผิดพลาดในการโหลดรายชื่อผู้ใช้: ") + holder->errorText());
}

void DubiousLogReportState::setStartDate(std::optional<QDateTime> start)
{
    m_start = std::move(start);
    notifyListeners();
}

void DubiousLogReportState::setEndDate(std::optional<QDateTime> end)
{
    m_end = std::move(end);
    notifyListeners();
}

void DubiousLogReportState::setUserId(std::optional<qint64> userId)
{
    m_userId = userId;
    notifyListeners();
}

void DubiousLogReportState::setOperationType(std::optional<QString> operationType)
{
    m_operationType = std::move(operationType);
    notifyListeners();
}

bool DubiousLogReportState::isLoading() const
{
    return m_logs.isLoading();
}

const QList<DubiousLog> &DubiousLogReportState::logs() const
{
    return m_logs.logs();
}

const QList<DubiousLogSummary> &DubiousLogReportState::summary() const
{
    return m_logs.summary();
}

QString DubiousLogReportState::periodText() const
{
    const QString none = QStringLiteral("ไม่ระบุ");
    return QStringLiteral("ช่วงเวลา: ") + dayText(m_start, none) + QStringLiteral(" - ") + dayText(m_end, none);
}

QString DubiousLogReportState::userText() const
{
    QString name = QStringLiteral("ทั้งหมด");
    if (m_userId) {
        // A chosen id that is not in the list, for instance before the users have loaded, gives an
        // empty name; "ทั้งหมด" would wrongly say that no user filter is set.
        name.clear();
        for (const User &user : m_users) {
            if (user.id() == *m_userId)
                name = user.username();
        }
    }
    return QStringLiteral("พนักงาน: ") + name;
}

QString DubiousLogReportState::typeText() const
{
    return m_operationType ? QStringLiteral("ประเภท: ") + DubiousLog::displayNameOf(*m_operationType) : QString();
}

QString DubiousLogReportState::foundText() const
{
    return QStringLiteral("พบ %1 รายการ").arg(logs().size());
}

QPair<QList<DubiousLogSummary>, QList<DubiousLogSummary>> DubiousLogReportState::summaryColumns() const
{
    return splitColumns(summary());
}

QPair<QList<DubiousLogSummary>, QList<DubiousLogSummary>> DubiousLogReportState::splitColumns(
    const QList<DubiousLogSummary> &all)
{
    // Adding 1 before halving puts the odd entry left: 5 entries give 3 and 2, 1 gives 1 and 0,
    // none gives two empty lists.
    const qsizetype left = (all.size() + 1) / 2;
    return { all.mid(0, left), all.mid(left) };
}

QString DubiousLogReportState::countText(const DubiousLogSummary &entry)
{
    return QString::number(entry.count) + QStringLiteral(" ครั้ง");
}

QList<QPair<QString, QString>> DubiousLogReportState::filterTypes()
{
    QList<QPair<QString, QString>> types;
    for (const QString &key : { QStringLiteral("cash_in"), QStringLiteral("cash_out"),
             QStringLiteral("clear_bill_items"), QStringLiteral("cancel_bill") })
        types.append({ key, DubiousLog::displayNameOf(key) });
    return types;
}

QString DubiousLogReportState::amountText(const DubiousLog &log)
{
    // The test is for presence, not value: an amount of 0 is still formatted as baht.
    return log.amount ? numfmt::formatBaht(*log.amount) : QStringLiteral("-");
}

bool DubiousLogReportState::isAmountRed(const QString &operationType)
{
    return operationType == QLatin1String("cash_out") || operationType == QLatin1String("cancel_bill");
}

QString DubiousLogReportState::notesText(const DubiousLog &log)
{
    return log.notes ? *log.notes : QStringLiteral("-");
}

QString DubiousLogReportState::shiftText(const DubiousLog &log)
{
    return log.shiftId ? QStringLiteral("กะ #") + QString::number(*log.shiftId) : QStringLiteral("-");
}

QString DubiousLogReportState::timeText(const DubiousLog &log)
{
    return core::Clock::inShop(log.dateTime).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}
