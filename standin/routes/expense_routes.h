#pragma once
// The shop server's expenses ("/api/expenses"), kept in the table "expenses" (wiped by the
// database reset), for the administrators and managers:
//   GET    "/api/expenses" paged ("page", "limit", "category", "start_date", "end_date"), newest day first
//   POST   "/api/expenses" and PUT "/api/expenses/:id", as JSON or as multipart form data with the
//          picture "receipt_image" (kept in the uploads folder, served without a token at "receipt_url")
//   GET    "/api/expenses/:id", DELETE "/api/expenses/:id" (the row keeps its deletion time)
//   GET    "/api/expenses/report" ("start_date", "end_date"): totals worked out from the stored expenses
// An expense date is a Bangkok calendar day; it is answered, like the time stamps, as a UTC instant
// (5 March as 2025-03-04T17:00:00.000Z), and filters and periods count Bangkok days.
#include <QSqlDatabase>
#include <QString>

namespace standin {

class StandinServer;

class ExpenseRoutes final
{
public:
    ExpenseRoutes() = delete;

    static void install(StandinServer &server);
    // Folder of the receipt pictures below the uploads folder.
    static QString receiptFolderName() { return QStringLiteral("expenses"); }
};

} // namespace standin
