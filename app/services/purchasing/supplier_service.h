#pragma once
// The REST client of the shop server's "/suppliers": a page of suppliers with a name search, every
// active supplier, and the creation, change and removal of one. Every failure, the reading of the
// answer included, passes through handleError with the operation's Thai name and reaches the
// caller (a 400 VALIDATION_ERROR as ValidationException, a refused delete as the server's message
// with the related records). Owned by SupplierProvider; PurchaseOrderProvider makes one to find
// an order's supplier.
#include "models/purchasing/supplier.h"
#include "models/shared/pagination.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <optional>

class SupplierService final : public BaseApiService
{
public:
    SupplierService();

    // GET "/suppliers" with "page", "per_page" and, when not empty, "search".
    QCoro::Task<PaginationResponse<Supplier>> getSuppliers(
        int page = 1, int itemsPerPage = 10, std::optional<QString> search = std::nullopt) const;
    // GET "/suppliers/all" with "is_active" true, in the server's order.
    QCoro::Task<QList<Supplier>> getAllSuppliers() const;
    // POST "/suppliers" / PUT "/suppliers/<id>" with the body the caller built.
    // Under the "Idempotency-Key" of the user's save when one is given.
    QCoro::Task<Supplier> createSupplier(QJsonObject body, QString idempotencyKey = {}) const;
    QCoro::Task<Supplier> updateSupplier(qint64 id, QJsonObject body) const;
    // DELETE "/suppliers/<id>" through handleSmartDelete.
    QCoro::Task<void> deleteSupplier(qint64 id) const;
};
