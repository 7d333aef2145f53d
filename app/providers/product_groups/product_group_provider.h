#pragma once
// The application-wide holder of the product groups: the list of the last load (filtered by its
// search text) with created groups appended, changed groups replaced in place and deleted ones
// dropped; the group the edit screen opened (`selectedGroup`), replaced and cleared alike; and the
// last variant preview. Every operation notifies at its start (loads) and end; failures are
// rethrown to the caller after the notify, and leave every member but the loading flag as it was.
// Only the latest load sets the list: a slower answer to an earlier load (another search) is
// dropped, and its failure too unless it was to write the device copy.
#include "core/change_notifier.h"
#include "models/product_groups/product_group.h"
#include "providers/shared/paged_list.h"
#include "services/product_groups/product_group_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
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
    const std::optional<ProductGroup> &selectedGroup() const { return m_selectedGroup; }
    const std::optional<ProductGroupPreviewResponse> &previewResponse() const { return m_previewResponse; }
    const QList<ProductGroupAttribute> &selectedAttributes() const { return m_selectedAttributes; }

    // GET every group; the list becomes those whose name holds `search` (any letter case), or all.
    QCoro::Task<void> loadProductGroups(std::optional<QString> search = std::nullopt);
    // The groups with their attributes: all of them into the device's "product_groups" cache,
    // then the list as loadProductGroups makes it. A failed cache write keeps the old list.
    QCoro::Task<void> reloadProductGroupsWithCache(std::optional<QString> search = std::nullopt);
    QCoro::Task<void> activateProductGroup(qint64 id);
    QCoro::Task<void> disableProductGroup(qint64 id);
    QCoro::Task<void> deleteProductGroup(qint64 id);
    // GET one group into selectedGroup.
    QCoro::Task<void> loadProductGroup(qint64 id);
    // Creates a group without variants; the server's record is appended and returned.
    QCoro::Task<ProductGroup> createProductGroup(
        QString name, qint64 categoryId, std::optional<QString> description, double basePrice);
    // PUT only the changed keys; the server's record replaces the listed and the selected group.
    QCoro::Task<void> updateProductGroup(qint64 id, QJsonObject changes);
    // The server's proposal for a choice of values, kept in previewResponse.
    QCoro::Task<void> previewVariants(qint64 id, QList<ProductGroupAttribute> attributes);
    // Creates the variants; the group is marked generated with the count of products created.
    QCoro::Task<ProductGroupGenerateResponse> generateVariants(
        qint64 id, QList<ProductGroupAttribute> attributes, QList<ProductVariantPreview> variants);
    // Adds one value to a generated group; its variant count grows by the products created.
    QCoro::Task<ProductGroupGenerateResponse> addVariantValue(qint64 id, qint64 attributeId, qint64 valueId);
    // The creation form's choice, handed over before the preview opens.
    void setSelectedAttributes(QList<ProductGroupAttribute> attributes);

    // The groups of the device's "product_groups" cache (written by reloadProductGroupsWithCache);
    // throws a store failure.
    static QList<ProductGroup> storedProductGroups();

    // The groups whose name contains `search` ignoring case; all of them for none or empty.
    static QList<ProductGroup> matching(const QList<ProductGroup> &groups, const std::optional<QString> &search);

private:
    QCoro::Task<void> load(bool withCache, std::optional<QString> search);
    QCoro::Task<void> switchGroup(qint64 id, bool active);
    void replace(const ProductGroup &group);
    // The listed and the selected group with `id`, each changed by `change`; then notify.
    void changeHeld(qint64 id, const std::function<ProductGroup(const ProductGroup &)> &change);

    ProductGroupService m_service;
    QList<ProductGroup> m_productGroups;
    std::optional<ProductGroup> m_selectedGroup;
    std::optional<ProductGroupPreviewResponse> m_previewResponse;
    QList<ProductGroupAttribute> m_selectedAttributes;
    bool m_isLoading = false;
    LatestRequest m_latestLoad;
};
