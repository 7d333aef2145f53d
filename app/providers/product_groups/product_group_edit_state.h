#pragma once
// What the product group edit screen does without widgets: it loads the group (through the
// group holder, keeping its own copy), the categories and the group's variant products (asked of
// the server by the group's id); saves only the changed general information; uploads the group's picture on a
// service of its own (a file over 1 MiB is refused before any request); adds a value to a
// generated group; and deletes a group without variants. Each operation answers a failure text,
// empty on success; a state whose screen went touches nothing afterwards. It also holds what the
// screen decides about the general information: the field messages of a save and the map of
// changed keys sent as the update ("name", "description", "base_price", "category_id", only those
// that changed, in that order). The base price counts as changed when it differs by one satang or
// more, compared in whole satang, so 100.00 -> 100.01 is saved.
#include "core/change_notifier.h"
#include "models/product_groups/product_group.h"
#include "models/products/category.h"
#include "models/products/product.h"
#include "providers/shared/outcome.h"
#include "services/product_groups/product_group_service.h"
#include "services/products/product_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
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

    struct Entries
    {
        QString name;
        QString description;
        QString basePriceText;
        std::optional<qint64> categoryId; // none: nothing chosen in the dropdown
    };

    struct FieldErrors
    {
        QString name;
        QString category;
        QString basePrice;
        bool any() const { return !name.isEmpty() || !category.isEmpty() || !basePrice.isEmpty(); }
    };

    static FieldErrors validate(const Entries &entries);
    // The entries the screen fills from a group: its price with two decimals ("120.00").
    static Entries entriesOf(const ProductGroup &group);
    // Empty when nothing changed.
    static QJsonObject changes(const ProductGroup &group, const Entries &entries);

    // A date as the status card writes it, by whole periods of 24 hours from it to now (truncated
    // toward zero): 0 "วันนี้ HH:mm", 1 "เมื่อวาน HH:mm", any other "dd/MM/yyyy HH:mm". The
    // clock fields are the time's own (one read in UTC is written in UTC).
    static QString dateText(const QDateTime &time, const QDateTime &now);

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
    QCoro::Task<Outcome> save(Entries entries);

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
