#pragma once
// The dubious-operation report screen's state: the filters (period, user, operation type), the
// loads of the user list and of the logs, and the texts of the filter strip, the summary card and
// the table. The logs themselves are held by the application-wide DubiousLogProvider, so another
// screen's load shows here too. Owned by the screen; lives as long as it.
#include "core/change_notifier.h"
#include "models/cctv/dubious_log.h"
#include "models/users/user.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class DubiousLogProvider;
class UserProvider;

class DubiousLogReportState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DubiousLogReportState)

public:
    DubiousLogReportState(DubiousLogProvider &logs, UserProvider &users, QObject *parent = nullptr);

    // The screen opened: the period becomes the seven days before now up to now, and the user
    // list and the logs are loaded at the same time (neither waits for the other).
    void open();
    // Loads the logs for the current filters; a failure is told through loadFailed. Never throws.
    QCoro::Task<void> loadLogs();
    // Refreshes the user list from UserProvider; a failure is told through loadFailed. Never throws.
    QCoro::Task<void> loadUsers();

    const std::optional<QDateTime> &startDate() const { return m_start; }
    const std::optional<QDateTime> &endDate() const { return m_end; }
    const std::optional<qint64> &userId() const { return m_userId; }
    const std::optional<QString> &operationType() const { return m_operationType; }
    const QList<User> &users() const { return m_users; }
    // Each takes effect at once and is used by the next load; none reloads.
    void setStartDate(std::optional<QDateTime> start);
    void setEndDate(std::optional<QDateTime> end);
    void setUserId(std::optional<qint64> userId);
    void setOperationType(std::optional<QString> operationType);

    bool isLoading() const;
    const QList<DubiousLog> &logs() const;
    const QList<DubiousLogSummary> &summary() const;

    // The filter strip: "ช่วงเวลา: dd/MM/yyyy - dd/MM/yyyy" ("ไม่ระบุ" for a date not set),
    // "พนักงาน: " and the chosen user's name or "ทั้งหมด", "ประเภท: " and the chosen type's name
    // (empty when none is chosen), "พบ N รายการ" with N the logs held.
    QString periodText() const;
    QString userText() const;
    QString typeText() const;
    QString foundText() const;
    // The summary card's two columns: the first ceil(n / 2) entries left, the rest right.
    QPair<QList<DubiousLogSummary>, QList<DubiousLogSummary>> summaryColumns() const;
    static QPair<QList<DubiousLogSummary>, QList<DubiousLogSummary>> splitColumns(const QList<DubiousLogSummary> &all);
    static QString countText(const DubiousLogSummary &entry); // "3 ครั้ง"
    // The types the filter offers after "ทั้งหมด", with their names.
    static QList<QPair<QString, QString>> filterTypes();

    // The table's cells.
    static QString amountText(const DubiousLog &log); // "฿1,234.50" or "-"
    static bool isAmountRed(const QString &operationType); // "cash_out" and "cancel_bill"
    static QString notesText(const DubiousLog &log); // the notes or "-"
    static QString shiftText(const DubiousLog &log); // "กะ #9" or "-"
    static QString timeText(const DubiousLog &log); // "dd/MM/yyyy HH:mm", local time

Q_SIGNALS:
    // A load failed while the screen is shown: the text for a red message bar.
    void loadFailed(const QString &message);

private:
    DubiousLogProvider &m_logs;
    UserProvider &m_usersHolder;
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    std::optional<qint64> m_userId;
    std::optional<QString> m_operationType;
    QList<User> m_users;
};
