#pragma once
// The pending sale (models/selling/pending_sale.h) in the encrypted store under "pending_sale": each
// save is one write of the whole record, so a crash leaves the record before or after it, never
// half. The logout, shift-close and cart clears leave it; only the clears that empty the whole
// encrypted store remove it. Beside it: the ids of the sales this device recorded
// ("recorded_sale_ids", the latest kRecordedSaleIds; the logout clear empties it), which a look-up
// by content never takes for a pending sale, and the key of a sale found not recorded whose cart
// came back ("restored_sale_key" with its body), which the same sale paid again is posted under.
// Stateless; store failures (StoreError) reach the caller.
#include "models/selling/pending_sale.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class PendingSaleStore final
{
public:
    PendingSaleStore() = delete;

    static QString storeKey(); // "pending_sale"

    // None when absent. A stored record that cannot be read is reported and answered as none.
    static std::optional<PendingSale> load();
    static void save(const PendingSale &pending);
    static void clear();

    static constexpr qsizetype kRecordedSaleIds = 500;
    static QList<qint64> recordedSaleIds(); // empty when absent or unreadable
    static void noteRecordedSale(qint64 id);
    static void clearRecordedSales();

    // Keeps the key of a pending sale whose cart came back, for the same sale paid again.
    static void keepRestoredKey(const QString &key, const QJsonObject &body);
    // The kept key when `body` is the kept one exactly; the kept key goes either way (a sale
    // paid differently is another action).
    static std::optional<QString> takeRestoredKey(const QJsonObject &body);
};
