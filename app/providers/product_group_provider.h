#pragma once
// The application-wide holder of the product groups: the list of the last load (filtered by its
// search text), replaced in place when a group is switched on or off and dropped when deleted.
// Every operation notifies at its start (loads) and end; failures are rethrown to the caller
// after the notify, and leave the list as it was.
#include "core/change_notifier.h"
#include "models/product_group.h"
#include "services/product_group_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class ProductGroupProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductGroupProvider)

public:
    explicit ProductGroupProvider(QObject *parent = nullptr);
    ~ProductGroupProvider() override;

    const QList<ProductGroup> &productGroups() const { return m_productGroups; }
    bool isLoading() const { return m_isLoading; }

    // GET every group; the list becomes those whose name holds `search` (any letter case), or all.
    QCoro::Task<void> loadProductGroups(std::optional<QString> search = std::nullopt);
    // The groups with their attributes: all of them into the device's "product_groups" cache,
    // then the list as loadProductGroups makes it. A failed cache write keeps the old list.
    QCoro::Task<void> reloadProductGroupsWithCache(std::optional<QString> search = std::nullopt);
    QCoro::Task<void> activateProductGroup(qint64 id);
    QCoro::Task<void> disableProductGroup(qint64 id);
    QCoro::Task<void> deleteProductGroup(qint64 id);

    // The groups whose name contains `search` ignoring case; all of them for none or empty.
    static QList<ProductGroup> matching(const QList<ProductGroup> &groups, const std::optional<QString> &search);

private:
    QCoro::Task<void> load(bool withCache, std::optional<QString> search);
    QCoro::Task<void> switchGroup(qint64 id, bool active);
    void replace(const ProductGroup &group);

    ProductGroupService m_service;
    QList<ProductGroup> m_productGroups;
    bool m_isLoading = false;
};
