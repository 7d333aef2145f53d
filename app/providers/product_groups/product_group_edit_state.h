#pragma once
// What the product group edit screen does without widgets: it loads the group (through the
// group holder, keeping its own copy), the categories and the group's variant products (asked of
// the server by the group's id); saves only the changed general information; uploads the group's picture on a
// service of its own (a file over 1 MiB is refused before any request); adds a value to a
// generated group; and deletes a group without variants. Each operation answers a failure text,
// empty on success; a state whose screen went touches nothing afterwards.
#include "core/change_notifier.h"
#include "models/product_groups/product_group.h"
#include "models/products/category.h"
#include "models/products/product.h"
#include "providers/product_groups/product_group_edit_rules.h"
#include "providers/shared/outcome.h"
#include "services/product_groups/product_group_service.h"
#include "services/products/product_service.h"

#include <QCoroTask>
#include <QList>
#include <optional>

namespace core {
class AppScope;
}
class AttributeProvider;
class CategoryProvider;
class ProductGroupProvider;

class ProductGroupEditState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductGroupEditState)

public:
    static constexpr qint64 kLargestPicture = 1024 * 1024;

    ProductGroupEditState(core::AppScope &scope, qint64 groupId, QObject *parent = nullptr);
    ~ProductGroupEditState() override;

    qint64 groupId() const { return m_groupId; }
    bool isLoading() const { return m_loading; }
    bool isUploading() const { return m_uploading; }
    const std::optional<ProductGroup> &group() const { return m_group; }
    const QList<Category> &categories() const { return m_categories; }
    const QList<Product> &variants() const { return m_variants; }

    // The group, categories and variants; a failure text, empty on success.
    QCoro::Task<QString> load();
    QCoro::Task<void> loadVariantProducts();

    // Saved: "บันทึกข้อมูลสำเร็จ", with the renamed variants when the name changed; else the
    // failure's text, or nothing when there was nothing to send.
    QCoro::Task<Outcome> save(groupedit::Entries entries);

    // Refuses a file over kLargestPicture before any request.
    static bool pictureTooLarge(qint64 size) { return size > kLargestPicture; }
    QCoro::Task<QString> uploadPicture(QString path, QByteArray bytes);

    // A value added: the products it made, or the failure's text.
    struct AddOutcome : Outcome
    {
        qint64 created = 0;
    };
    QCoro::Task<AddOutcome> addValue(qint64 attributeId, qint64 valueId);
    QCoro::Task<QString> deleteGroup();

    AttributeProvider &attributes() const { return m_attributes; }

private:
    qint64 m_groupId;
    ProductGroupProvider &m_groups;
    CategoryProvider &m_categoryProvider;
    AttributeProvider &m_attributes;
    ProductGroupService m_service;
    ProductService m_productService;
    std::optional<ProductGroup> m_group;
    QList<Category> m_categories;
    QList<Product> m_variants;
    bool m_loading = false;
    bool m_uploading = false;
};
