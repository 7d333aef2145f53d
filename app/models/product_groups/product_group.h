#pragma once
// A product group (a family of variant products) and the records that travel with it: the
// attributes and values a group uses, a chosen attribute with its chosen values, the variant
// products the server proposes for a choice, and the answers of a preview and of a generation.
// The JSON of ProductGroup is also the device's cached group list ("product_groups"), so what
// toJson writes, fromJson reads back the same.
//
// Reading rules: integer keys take JSON numbers without a fraction (a text of digits, or 2.5,
// fails; Qt's parser keeps no difference between 3 and 3.0); money keys go through the product price rule; dates are
// ISO-8601 texts; keys that are not named are ignored. A record that breaks a rule throws core::JsonError, and with it
// the list or answer that holds it.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A value as used by one group. "values" items may also be bare texts (id 0, no counts).
struct AttributeValueInfo final
{
    qint64 id = 0;
    QString value;
    std::optional<qint64> productCount;
    std::optional<qint64> totalStock;

    static AttributeValueInfo fromJson(const QJsonObject &json); // "id", "value" required
    QJsonObject toJson() const; // "product_count" and "total_stock" only when set

    friend bool operator==(const AttributeValueInfo &, const AttributeValueInfo &) = default;
};

// An attribute as used by one group.
struct ProductGroupAttributeInfo final
{
    qint64 id = 0;
    QString name;
    qint64 displayOrder = 0;
    qint64 valueCount = 0;
    std::optional<QList<AttributeValueInfo>> values;

    // "id", "name", "display_order" and "value_count" required; a "values" item that is neither
    // a text nor an object fails with "Unexpected value type: " and the item's type name.
    static ProductGroupAttributeInfo fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // "values" only when set

    friend bool operator==(const ProductGroupAttributeInfo &, const ProductGroupAttributeInfo &) = default;
};

struct ProductGroup final
{
    qint64 id = 0;
    QString name;
    std::optional<QString> description;
    double basePrice = 0.0;
    qint64 categoryId = 0;
    std::optional<QString> categoryName;
    std::optional<QString> imageUrl; // blanks around removed
    bool isVariantsGenerated = false;
    bool isActive = true;
    qint64 userId = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    std::optional<qint64> variantCount;
    std::optional<QList<ProductGroupAttributeInfo>> attributes;

    // Integers and flags missing or null take their defaults ("is_active" true), missing dates
    // the time of reading; "base_price" by the price rule; texts may be null.
    static ProductGroup fromJson(const QJsonObject &json);
    // Every key in order; "description" and "category_name" null when absent; "image_url",
    // "deleted_at", "variant_count" and "attributes" only when set.
    QJsonObject toJson() const;
    // The body of a creation: "name", "base_price", "category_id", "description" when set.
    QJsonObject toCreateJson() const;
    ProductGroup copyWith(std::optional<QString> imageUrl = std::nullopt,
        std::optional<bool> isVariantsGenerated = std::nullopt,
        std::optional<qint64> variantCount = std::nullopt) const;

    friend bool operator==(const ProductGroup &, const ProductGroup &) = default;
};

// One chosen attribute with its chosen values, in choosing order; sent, never read.
struct ProductGroupAttribute final
{
    qint64 attributeId = 0;
    QList<qint64> valueIds;

    QJsonObject toJson() const; // {"attribute_id", "value_ids"}

    friend bool operator==(const ProductGroupAttribute &, const ProductGroupAttribute &) = default;
};

// One attribute and value of a variant.
struct VariantAttributeInfo final
{
    qint64 attributeId = 0;
    std::optional<QString> attributeName;
    qint64 valueId = 0;
    std::optional<QString> valueName;

    static VariantAttributeInfo fromJson(const QJsonObject &json); // the two ids required
    QJsonObject toJson() const; // {"attribute_id", "value_id"}: the names are not sent

    friend bool operator==(const VariantAttributeInfo &, const VariantAttributeInfo &) = default;
};

// One variant product the server proposes.
struct ProductVariantPreview final
{
    QString name;
    double price = 0.0;
    std::optional<double> cost;
    QList<VariantAttributeInfo> attributes;
    bool isSelected = true; // never read nor sent

    static ProductVariantPreview fromJson(const QJsonObject &json);
    // The form sent for generation: "name", "price", "cost" only when set, "attributes".
    QJsonObject toJson() const;

    friend bool operator==(const ProductVariantPreview &, const ProductVariantPreview &) = default;
};

struct ProductGroupPreviewResponse final
{
    ProductGroup productGroup;
    qint64 totalVariants = 0;
    QList<ProductVariantPreview> variants;

    static ProductGroupPreviewResponse fromJson(const QJsonObject &json); // the answer's "data"

    friend bool operator==(const ProductGroupPreviewResponse &, const ProductGroupPreviewResponse &) = default;
};

struct ProductGroupGenerateResponse final
{
    qint64 productGroupId = 0;
    qint64 createdProductsCount = 0;
    QList<qint64> createdProductIds;

    static ProductGroupGenerateResponse fromJson(const QJsonObject &json); // the answer's "data"

    friend bool operator==(const ProductGroupGenerateResponse &, const ProductGroupGenerateResponse &) = default;
};
