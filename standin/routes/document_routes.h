#pragma once
// The shop server's goods documents ("/api/documents"): listed, read with their lines, found by
// the sale or the purchase order they were made from, and confirmed against a count
// ("/update-count"): the counts are recorded on the lines, the counting (a draft) is linked, the
// document leaves pending and a goods receipt adds the counted goods to the default location (and,
// for a confirmed purchase order, to what the order has received). A document that is not
// pending, or a counting that is not a draft, answers 409, so a count is never confirmed twice.
// A count takes only the document's open lines and at least one of them.
#include <QMap>
#include <QSqlDatabase>
#include <QString>

namespace standin {

class StandinServer;

class DocumentRoutes final
{
public:
    DocumentRoutes() = delete;

    static void install(StandinServer &server);
    // A pending goods receipt and a pending delivery note of the demo products; false (with the
    // reason) on a database failure.
    static bool seed(QSqlDatabase &db, const QString &now, QString *error);
    // Goods received on the purchase order itself: the order's pending goods receipt records them
    // as counted on its lines of those products (product id → quantity), so they are never counted
    // into stock again, and is confirmed once no line is left open. Runs inside the caller's
    // transaction.
    static bool closeReceivedLines(QSqlDatabase &db, qint64 orderId, const QMap<qint64, double> &received);
};

} // namespace standin
