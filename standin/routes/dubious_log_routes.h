#pragma once
// The shop server's log of dubious counter operations: each record is stamped by the server with
// the caller, the time and (through its shift) the terminal; the query answers the records with
// their per-type totals.
#include "router.h"

#include <QSqlDatabase>
#include <QString>

namespace standin {

class DubiousLogRoutes final
{
public:
    DubiousLogRoutes() = delete;

    // Adds (guarded by the token check):
    //   GET  "/api/dubious-logs"  "page", "limit" (default 100), filters "user_id", "operation_type",
    //                             "start_date", "end_date" ("yyyy-MM-dd", on the record's date);
    //                             {"data": {"logs", "summary", "pagination"}}, newest first
    //   POST "/api/dubious-logs"  {"operation_type": text, "amount"?: number, "shift_id"?: integer,
    //                             "related_id"?: integer, "notes"?: text}; 201 with the stored record
    static void install(Router &router, const QString &connectionName);

    // The demo shop's log: two entries of each kind over the last seven days, on the demo
    // shifts 1 and 2 by their cashier and manager, with amounts where the kind moves money. Does
    // nothing when the log holds entries already.
    static bool seedDemo(QSqlDatabase &db);
};

} // namespace standin
