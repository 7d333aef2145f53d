#pragma once
// What the selling grid and the variant dialog read of a product group: its tile fields and
// attributes with their value labels, and the variants a choice of attribute
// values leaves: the group's active products whose name contains every chosen value, in any
// letter case.
#include "models/product_groups/product_group.h"
#include "models/products/product.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

struct GroupAttribute final
{
    QString name;
    QStringList values;
};

class ProductGroupVariants final
{
public:
    ProductGroupVariants() = delete;

    static bool isVariantsGenerated(const ProductGroup &group);
    static double basePrice(const ProductGroup &group);
    static std::optional<qint64> categoryId(const ProductGroup &group);
    static QList<GroupAttribute> attributes(const ProductGroup &group);

    // Attribute name to the chosen value (none: every value).
    using Choices = QMap<QString, std::optional<QString>>;
    static QList<Product> variants(const QList<Product> &products, qint64 groupId, const Choices &choices);
};
