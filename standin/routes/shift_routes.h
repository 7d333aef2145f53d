#pragma once
// The shop server's shifts: the open shift of each terminal, and opening and closing a shift.
// The server decides what the client may only assume: a shift opens on the caller's own default
// terminal, a terminal holds at most one open shift, and only the shift's owner closes it.
#include "router.h"

#include <QSqlDatabase>
#include <QString>

namespace standin {

class ShiftRoutes final
{
public:
    ShiftRoutes() = delete;

    // Adds (all guarded by the token check):
    //   GET  "/api/pos-terminals/:id/current-shift"  {"data": the open shift or null}; 404 for an unknown terminal
    //   POST "/api/shifts/open"        {"opening_balance": number >= 0, "notes"?: text}; 201 with the new shift;
    //                                  400 without a default terminal, 409 while the terminal has an open shift
    //   POST "/api/shifts/:id/close"   {"closing_balance": number >= 0}; 403 for anyone but the owner,
    //                                  404 unknown, 409 already closed
    // The shifts table is created on first use.
    static void install(Router &router, const QString &connectionName);
};

} // namespace standin
