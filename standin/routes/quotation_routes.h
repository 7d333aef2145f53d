#pragma once
// The shop server's quotations:
//   POST  "/api/quotations": a draft made from the cart's lines ("items" with product, quantity,
//         price and packaging), with an optional customer, worker, shift, notes and validity
//         date ("yyyy-MM-dd"). The server numbers it ("QT" + date + "-" + four digits), prices each
//         line (VAT 7 % inside the price of a taxed product), totals it, and records the user,
//         the user's terminal and the time. Answer: "data" → "quotation".
//   GET   "/api/quotations" paged by "page" and "limit" (50), newest first, filtered by "status",
//         "customer_id", and "start_date" / "end_date" on the local creation date. Answer: "data"
//         with "quotations" and "pagination".
//   GET   "/api/quotations/:id": "data" → "quotation", with its lines, customer and worker.
//   PATCH "/api/quotations/:id/status" {"status": one of the five states}: the changed quotation.
#include <QSqlDatabase>
#include <QString>

namespace standin {

class StandinServer;

class QuotationRoutes final
{
public:
    QuotationRoutes() = delete;

    static void install(StandinServer &server);
};

} // namespace standin
