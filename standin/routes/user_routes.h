#pragma once
// The shop server's user accounts ("/api/users"). Who may call which route is the access table's
// (AccessRules: the accounts are administered by administrators; every role reads the whole list).
// An administrator changes their own password with the current one and sets another user's
// without it. Passwords are stored only as salted hashes and never appear in an answer.
#include <QString>

namespace standin {

class Router;

class UserRoutes final
{
public:
    UserRoutes() = delete;

    // Adds (all guarded by the token check):
    //   GET    "/api/users"               page ("page" from 1, "per_page" up to 100, default 10), exact
    //                                     "role" and "is_active" (true/false/1/0) filters, by id
    //   GET    "/api/users/all"           every account
    //   GET    "/api/users/:id"           one account; 404 when unknown
    //   POST   "/api/users"               {"username","password","role","default_pos_terminal_id"?}; 201
    //   PUT    "/api/users/:id"           {"username","role","default_pos_terminal_id"?}: replaces the
    //                                     three, so a missing terminal clears it
    //   PUT    "/api/users/:id/status"    {"is_active": flag}; a switched-off account's sessions may
    //                                     then only read their profile and sign out
    //   PUT    "/api/users/:id/password"  {"new_password","current_password"?}
    //   DELETE "/api/users/:id"           409 with "message" and "related_records" while records refer to it
    // Refused input is 400 "VALIDATION_ERROR" with messages by field (a taken user name among them).
    static void install(Router &router, const QString &connectionName);
};

} // namespace standin
