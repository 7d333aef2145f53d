#pragma once
// What the shift history decides and asks for: the filters (user, terminal, start and end date,
// each optional), the page asked for, the page of shifts and the overall summary the server
// answered, and the user and terminal lists the filter offers. Only the latest history request's
// answer is shown; applying filters, clearing them and a new page size go back to page 1, so a
// narrower filter never lands past its last page. Owned by the shift history screen.
#include "core/change_notifier.h"
#include "models/shifts/shift_report.h"
#include "models/terminals/pos_terminal.h"
#include "models/users/user.h"
#include "providers/shared/latest_request.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <optional>

class AuthProvider;
class POSTerminalProvider;
class ShiftProvider;
class UserProvider;

class ShiftHistoryState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftHistoryState)

public:
    struct Filters
    {
        std::optional<qint64> userId;
        std::optional<qint64> terminalId;
        std::optional<QDate> startDate;
        std::optional<QDate> endDate;

        bool any() const { return userId || terminalId || startDate || endDate; }
        // One each for a user, a terminal and a range with both dates (a single date counts nothing).
        int activeCount() const;
        friend bool operator==(const Filters &, const Filters &) = default;
    };
    // What one history load became.
    enum class Reply { shown, failed, dropped };

    ShiftHistoryState(ShiftProvider &shifts, AuthProvider &auth, UserProvider &users, POSTerminalProvider &terminals,
        QObject *parent = nullptr);

    const Filters &filters() const { return m_filters; }
    int page() const { return m_page; }
    int perPage() const { return m_perPage; }
    int totalRecords() const { return m_totalRecords; }
    int totalPages() const { return m_totalPages; }
    const QList<ShiftReport> &rows() const { return m_rows; }
    const std::optional<QJsonObject> &summary() const { return m_summary; }
    bool isLoading() const { return m_loading; }
    // The last failure's text, "ไม่สามารถโหลดประวัติกะได้: " and the failure; none after a success.
    const std::optional<QString> &lastFailure() const { return m_failure; }
    bool isManagement() const;
    const QList<User> &users() const;
    const QList<POSTerminal> &terminals() const;

    // "กรองตาม: " and the parts for the user and terminal found in the loaded lists and a range
    // with both dates, joined by " • ".
    QString statusText() const;
    // The summary card's four values: shifts, sales, hours and the average per shift.
    QStringList summaryValues() const;

    void setPage(int page) { m_page = page; }
    void setPerPage(int perPage); // back to page 1
    // The dialog's answer; back to page 1.
    void applyFilters(Filters filters);
    void clearFilters(); // back to page 1

    // The history request for the current page and filters.
    QCoro::Task<Reply> loadHistory();
    // The history without waiting for it, then the users (for the management) and the terminals.
    QCoro::Task<void> loadData();

Q_SIGNALS:
    // A history load failed; the screen tells the text.
    void historyFailed(const QString &message);

private:
    void take(const QJsonObject &answer);

    ShiftProvider &m_shifts;
    AuthProvider &m_auth;
    UserProvider &m_users;
    POSTerminalProvider &m_terminals;
    Filters m_filters;
    int m_page = 1;
    int m_perPage = 10;
    int m_totalRecords = 0;
    int m_totalPages = 0;
    QList<ShiftReport> m_rows;
    std::optional<QJsonObject> m_summary;
    bool m_loading = false;
    std::optional<QString> m_failure;
    LatestRequest m_latest;
};
