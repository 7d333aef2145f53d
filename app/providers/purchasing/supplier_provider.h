#pragma once
// The application-wide holder of suppliers: the list of every active supplier that the
// purchase-order form and list choose from (filled only by loadSuppliers), and the paged list,
// creation, change and removal that the supplier screens call and whose results it passes on
// without keeping them. It notifies when each operation starts and again when it ends. Lives as
// long as the application.
#include "core/change_notifier.h"
#include "models/purchasing/supplier.h"
#include "models/shared/pagination.h"
#include "services/purchasing/supplier_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <optional>

class SupplierProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupplierProvider)

public:
    explicit SupplierProvider(QObject *parent = nullptr);
    ~SupplierProvider() override;

    const QList<Supplier> &suppliers() const { return m_suppliers; }

    // Replaces the list by every active supplier; a failure keeps the list and goes no further.
    QCoro::Task<void> loadSuppliers();
    // The service's operations; every failure reaches the caller, after the second notification.
    QCoro::Task<PaginationResponse<Supplier>> getSuppliers(
        int pageSize, int page, std::optional<QString> search = std::nullopt);
    QCoro::Task<Supplier> createSupplier(QJsonObject body, QString idempotencyKey = {});
    QCoro::Task<Supplier> updateSupplier(qint64 id, QJsonObject body);
    QCoro::Task<void> deleteSupplier(qint64 id);

private:
    // Notifies, awaits the operation, notifies again (also when it fails) and passes its result on.
    template <typename T> QCoro::Task<T> notifyingAround(QCoro::Task<T> operation);

    SupplierService m_service;
    QList<Supplier> m_suppliers;
};
