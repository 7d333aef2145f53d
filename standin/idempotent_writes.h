#pragma once
// The writes that move money or stock, answered once per "Idempotency-Key": a sale, a refund, a
// debt payment, drawer cash, the confirmation of a stock document, a count confirmed against a
// goods document and the goods received on a purchase order. The first request with a key runs
// the route and its answer is kept (with the user, the path and a digest of the body); a repeat
// of the key answers that same answer without running the route again. A key met again with
// another path or body is refused (422). A 5xx answer is not kept, so a write that failed on the
// server can be sent again. A request without the header runs as before. Tests can make the
// server ignore the key, as a server that does not know the header would. Owned by StandinServer; all on the server's
// thread.
#include <QString>
#include <QStringList>

#include <memory>

namespace standin {

class Router;

class IdempotentWrites final
{
public:
    explicit IdempotentWrites(QString connectionName);

    // Wraps those of the write routes that are registered now; call after they are installed.
    void install(Router &router);
    // The POST routes that honour the key.
    static QStringList routePatterns();

    // Tests: ignore the header, running every request as if it carried none.
    void setIgnoreKeys(bool ignore) { *m_ignore = ignore; }
    bool ignoresKeys() const { return *m_ignore; }

private:
    QString m_connectionName;
    std::shared_ptr<bool> m_ignore = std::make_shared<bool>(false);
};

} // namespace standin
