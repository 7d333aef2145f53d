#pragma once
// The server's packaging units of a saved product, and the changes to them: each change the
// server takes goes on into the device's packaging cache that the counter reads. Each request's
// client lives in its call, so a form closed meanwhile leaves none behind. Failures are thrown.
#include "models/product_packaging.h"

#include <QCoroTask>
#include <QList>
#include <optional>

namespace packagingunits {

QCoro::Task<QList<ProductPackaging>> load(qint64 productId);
// Adds `unit`, or replaces `edited` with it.
QCoro::Task<void> save(qint64 productId, std::optional<ProductPackaging> edited, ProductPackaging unit);
QCoro::Task<void> remove(qint64 productId, qint64 unitId);

} // namespace packagingunits
