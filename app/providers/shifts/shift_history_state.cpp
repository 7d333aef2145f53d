/*
 * Keeps the filters and page number of the shift history, asks the server for the matching page
 * and holds the last answer it could read. Setters change only what will be asked for; the rows on
 * show stay until loadHistory() runs. That method hands the answer to take(), which replaces rows,
 * totals and page number together or throws and changes none of them. loadData() starts the
 * history and also fills the user and terminal lists, from which statusText() finds its names.
 */
#include "providers/shifts/shift_history_state.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/json_reader.h"
#include "providers/login/auth_provider.h"
#include "providers/shifts/shift_provider.h"
#include "providers/terminals/pos_terminal_provider.h"
#include "providers/users/user_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QPointer>

#include <cmath>

namespace {

// The console lines keep the name of the page they speak for.
const core::Logger kLog { QStringLiteral("ShiftListScreen") };

double summaryNumber(const QJsonObject &summary, const QString &key)
{
    const double value = summary.value(key).toDouble(0);
    return std::isfinite(value) ? value : 0;
}

} // namespace

int ShiftHistoryState::Filters::activeCount() const
{
    // A user with just a start date counts 1; adding the end date makes it 2. The highest count is
    // 3, although there are four fields.
    return (userId ? 1 : 0) + (terminalId ? 1 : 0) + (startDate && endDate ? 1 : 0);
}

ShiftHistoryState::ShiftHistoryState(
    ShiftProvider &shifts, AuthProvider &auth, UserProvider &users, POSTerminalProvider &terminals, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_shifts(shifts)
    , m_auth(auth)
    , m_users(users)
    , m_terminals(terminals)
{
}

bool ShiftHistoryState::isManagement() const
{
    return m_auth.isManagementRole();
}

const QList<User> &ShiftHistoryState::users() const
{
    return m_users.users();
}

const QList<POSTerminal> &ShiftHistoryState::terminals() const
{
    return m_terminals.terminals();
}

void ShiftHistoryState::setPerPage(int perPage)
{
    // Neither loads nor notifies, so the new size takes effect with the next loadHistory().
    m_perPage = perPage;
    m_page = 1;
}

void ShiftHistoryState::applyFilters(Filters filters)
{
    // Listeners hear of the new filters at once, but no request is made here; the caller has to
    // follow with loadHistory().
    m_filters = std::move(filters);
    m_page = 1;
    notifyListeners();
}

void ShiftHistoryState::clearFilters()
{
    m_filters = Filters {};
    m_page = 1;
    notifyListeners();
}

QString ShiftHistoryState::statusText() const
{
    QStringList parts;
    if (m_filters.userId) {
        // An id that is not in the loaded list adds no part, so before the users or terminals have
        // arrived the text may be the bare prefix.
        for (const User &user : users()) {
            if (user.id() == *m_filters.userId) {
                parts.append(QStringLiteral("ผู้ใช้ \"") + user.username() + u'"');
                break;
            }
        }
    }
    if (m_filters.terminalId) {
        for (const POSTerminal &terminal : terminals()) {
            if (terminal.id() == m_filters.terminalId) {
                parts.append(QStringLiteral("Terminal \"") + terminal.name() + u'"');
                break;
            }
        }
    }
    if (m_filters.startDate && m_filters.endDate)
        parts.append(QStringLiteral("วันที่ ") + datetime::formatDate(*m_filters.startDate) + u'-'
            + datetime::formatDate(*m_filters.endDate));
    return QStringLiteral("กรองตาม: ") + parts.join(QStringLiteral(" • "));
}

QStringList ShiftHistoryState::summaryValues() const
{
    const QJsonObject summary = m_summary.value_or(QJsonObject {});
    const QJsonValue shifts = summary.value(u"total_shifts");
    // The count may come as a number or as text, and text is shown unchanged. Anything else,
    // including an absent summary, shows "0".
    const QString count = shifts.isDouble() ? QString::number(shifts.toInteger())
        : shifts.isString()                 ? shifts.toString()
                                            : QStringLiteral("0");
    return {
        count, numfmt::formatGrouped(summaryNumber(summary, QStringLiteral("total_sales")), 2) + QStringLiteral(" บาท"),
        numfmt::formatGrouped(summaryNumber(summary, QStringLiteral("total_hours")), 1) + QStringLiteral(" ชม."),
        numfmt::formatGrouped(summaryNumber(summary, QStringLiteral("avg_sales_per_shift")), 2) + QStringLiteral(" บาท")
    };
}

void ShiftHistoryState::take(const QJsonObject &answer)
{
    // Everything is read before anything is taken over: a malformed page changes nothing.
    QList<ShiftReport> rows;
    for (const QJsonValue &row : answer.value(u"data").toArray()) {
        if (!row.isObject())
            throw core::JsonError(QStringLiteral("shift history: a row is not an object"));
        rows.append(ShiftReport::fromJson(row.toObject()));
    }
    const core::JsonReader pagination(answer.value(u"pagination").toObject(), QStringLiteral("pagination"));
    // requireInt refuses a pagination without these numbers, and the members are still untouched
    // at this point.
    const int total = int(pagination.requireInt(QStringLiteral("total")));
    const int totalPages = int(pagination.requireInt(QStringLiteral("total_pages")));
    const int currentPage = int(pagination.requireInt(QStringLiteral("current_page")));
    m_rows = rows;
    m_summary = answer.value(u"summary").isObject() ? std::optional(answer.value(u"summary").toObject()) : std::nullopt;
    m_totalRecords = total;
    m_totalPages = totalPages;
    // The server's page number replaces the one asked for, so the pager follows the page that was
    // really delivered.
    m_page = currentPage;
}

QCoro::Task<ShiftHistoryState::Reply> ShiftHistoryState::loadHistory()
{
    const QPointer<ShiftHistoryState> alive(this);
    const quint64 ticket = m_latest.begin();
    m_loading = true;
    notifyListeners();
    // The filters are copied before the dates are turned into request parameters. One date alone
    // is sent too, although activeCount() and statusText() count just a complete range.
    const Filters filters = m_filters;
    std::optional<QString> start;
    if (filters.startDate)
        start = datetime::toDateParam(*filters.startDate);
    std::optional<QString> end;
    if (filters.endDate)
        end = datetime::toDateParam(*filters.endDate);
    QCoro::Task<QJsonObject> asking
        = m_shifts.getHistory(m_page, m_perPage, filters.userId, start, end, filters.terminalId);
    std::optional<QString> failure;
    try {
        const QJsonObject answer = co_await std::move(asking);
        // This check has to come before take(), which writes members: an older answer arriving
        // late would otherwise replace the rows of a newer request.
        if (!alive || !m_latest.isLatest(ticket))
            co_return Reply::dropped;
        // An empty answer keeps the rows already held and still ends as shown, clearing the last
        // failure.
        if (!answer.isEmpty())
            take(answer);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // Checked again because a failed request jumps to the catch and skips the check above. A
    // dropped reply leaves m_loading alone, since a newer request may still be running.
    if (!alive || !m_latest.isLatest(ticket))
        co_return Reply::dropped;
    m_loading = false;
    if (failure) {
        kLog.failure(QStringLiteral("Error loading shift history: ") + *failure);
        m_failure = QStringLiteral("ไม่สามารถโหลดประวัติกะได้: ") + *failure;
    } else {
        m_failure.reset();
    }
    notifyListeners();
    if (failure)
        Q_EMIT historyFailed(*m_failure);
    co_return failure ? Reply::failed : Reply::shown;
}

QCoro::Task<void> ShiftHistoryState::loadData()
{
    const QPointer<ShiftHistoryState> alive(this);
    // Detached so that the history does not wait for the filter lists. A failure in it is handled
    // inside loadHistory().
    core::runDetached(loadHistory(), QStringLiteral("ShiftListScreen"));
    UserProvider *users = &m_users;
    POSTerminalProvider *terminals = &m_terminals;
    if (isManagement())
        co_await users->loadUsers();
    // The object may have gone during the wait, and the terminals are then no longer needed.
    if (!alive)
        co_return;
    co_await terminals->loadTerminals();
    // The lists belong to other providers, so listeners are told here that names for the filter
    // and statusText() may now be found.
    if (alive)
        notifyListeners();
}
