#pragma once
// The writes that move money, stock, points or credit, answered once per "Idempotency-Key" within
// the shop: a sale and its after-effects (credit top-ups and deductions, customer packages and
// their use), a refund, debt payments, drawer cash, an expense, manual points, goods received on a
// purchase order, a purchase order's creation and confirmation, the confirmation of a count sheet,
// a transfer or a counting, a requisition's creation, approval and return, a supplier's creation
// and a booking. The first request with a key runs the route and its answer is kept (with the
// path and a digest of the body); a repeat of the key, by any user of the shop, answers that same
// answer without running the route again. A key met again with another path or body is refused
// (422, "error_code" "idempotency_key_reused"). A 5xx answer is not kept, so a write that failed on the server can be
// sent again. Every answer to a keyed request carries the key back in an "Idempotency-Key" header, which tells the
// client that this server honours keys. A request without the header runs as before. Tests can
// make the server ignore the key (no echo then), as a server that does not know the header would.
// Owned by StandinServer; all on the server's thread.
#include "request_context.h"

#include <QList>
#include <QString>

#include <memory>

namespace standin {

class Router;

class IdempotentWrites final
{
public:
    struct KeyedRoute
    {
        HttpMethod method;
        QString pattern;
    };

    explicit IdempotentWrites(QString connectionName);

    // Wraps those of the write routes that are registered now; call after they are installed.
    void install(Router &router);
    // The write routes that honour the key.
    static QList<KeyedRoute> keyedRoutes();

    // Tests: ignore the header, running every request as if it carried none.
    void setIgnoreKeys(bool ignore) { *m_ignore = ignore; }
    bool ignoresKeys() const { return *m_ignore; }

private:
    QString m_connectionName;
    std::shared_ptr<bool> m_ignore = std::make_shared<bool>(false);
};

} // namespace standin
