/*
 * Reads a product group for display and narrows the product list to the variants that fit a
 * choice. Nothing is cached or changed; each call works from its arguments alone.
 */
#include "models/selling/product_group_variants.h"

bool ProductGroupVariants::isVariantsGenerated(const ProductGroup &group)
{
    return group.isVariantsGenerated;
}

double ProductGroupVariants::basePrice(const ProductGroup &group)
{
    return group.basePrice;
}

std::optional<qint64> ProductGroupVariants::categoryId(const ProductGroup &group)
{
    // An id of 0 counts as no category, so callers test for none and don't look up an id 0.
    return group.categoryId != 0 ? std::optional<qint64>(group.categoryId) : std::nullopt;
}

QList<GroupAttribute> ProductGroupVariants::attributes(const ProductGroup &group)
{
    QList<GroupAttribute> out;
    // A missing attribute list gives an empty result; an attribute without values is still listed,
    // with no labels.
    for (const ProductGroupAttributeInfo &info : group.attributes.value_or(QList<ProductGroupAttributeInfo>())) {
        GroupAttribute attribute { info.name, {} };
        for (const AttributeValueInfo &value : info.values.value_or(QList<AttributeValueInfo>()))
            attribute.values.append(value.value);
        out.append(attribute);
    }
    return out;
}

QList<Product> ProductGroupVariants::variants(const QList<Product> &products, qint64 groupId, const Choices &choices)
{
    QList<Product> out;
    for (const Product &p : products) {
        if (p.productGroupId != groupId || !p.isActive)
            continue;
        bool keep = true;
        // Stops at the first value the name lacks. With Colour "Red" and Size none, "Shirt RED L"
        // stays and "Shirt Blue L" goes; with no choices, every active product of the group stays.
        for (auto it = choices.cbegin(); keep && it != choices.cend(); ++it)
            if (it.value() && !p.name.contains(*it.value(), Qt::CaseInsensitive))
                keep = false;
        if (keep)
            out.append(p);
    }
    return out;
}
