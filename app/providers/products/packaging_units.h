#pragma once
// The server's packaging units of a saved product, and the changes to them: each change the
// server takes goes on into the device's packaging cache that the counter reads. Each request's
// client lives in its call, so a form closed meanwhile leaves none behind. Failures are thrown.
#include "models/products/product_packaging.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace packagingunits {

// A failure is thrown.
QCoro::Task<QList<ProductPackaging>> load(qint64 productId);
// These give the failure's text ("เกิดข้อผิดพลาด: …"), none when the server took the change.
// Adds `unit`, or replaces `edited` with it.
QCoro::Task<std::optional<QString>> save(
    qint64 productId, std::optional<ProductPackaging> edited, ProductPackaging unit);
QCoro::Task<std::optional<QString>> remove(qint64 productId, qint64 unitId);
// The failure being handled as those give it.
QString failureText();

} // namespace packagingunits
