#pragma once
// The shop server's per-shift money: cash paid into and taken out of the drawer (only by the shift's
// owner while it is open), the shift report, the payments report, the shift history and the
// dashboard's low-stock list.
#include "router.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace standin {

class ShiftReportRoutes final
{
public:
    ShiftReportRoutes() = delete;

    // Adds (all guarded by the token check):
    //   POST "/api/shifts/:id/drawer-cash"  {"operation": "in"/"out", "amount": number > 0, "reason": text};
    //                                       201 with the record; 403 for anyone but the owner, 409 when closed
    //   GET  "/api/shifts/:id/drawer-cash"  {"records", "summary": {"total_in", "total_out", "net_change"}}
    //   GET  "/api/shifts/:id/payments"     {"payments": per method, "summary"}
    //   GET  "/api/shifts/:id/report"       the shift with its user, terminal, length and "sales_summary"
    //   GET  "/api/shifts/reports/history"  "page", "per_page", "user_id", "start_date", "end_date",
    //                                       "pos_terminal_id"; {"data", "summary", "pagination"}
    //   GET  "/api/dashboard/low-stock"     "threshold", "limit"; {"products", "total_products"}
    static void install(Router &router, const QString &connectionName);
    // The user's open shift, or none.
    static std::optional<qint64> openShiftOf(QSqlDatabase &db, qint64 userId);
    // One drawer movement ("in" or "out") of a shift, inside the caller's transaction.
    static bool recordDrawerCash(QSqlDatabase &db, qint64 shiftId, qint64 userId, const QString &operation,
        double amount, const QString &reason, const QString &when);
    // The demo's past: a closed shift on POS-01 by the cashier and one on POS-02 by the manager,
    // each with cash and transfer sales and drawer cash in and out, and an open shift on POS-02
    // (no demo user's default terminal) by the supervisor. Adds POS-02 when it is missing; runs
    // once per shop (false when the database refused).
    static bool seedDemo(QSqlDatabase &db);
};

} // namespace standin
