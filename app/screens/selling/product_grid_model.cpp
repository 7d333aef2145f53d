#include "screens/selling/product_grid_model.h"

#include "core/console_log.h"
#include "models/selling/product_group_variants.h"
#include "providers/product_groups/product_group_provider.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_quantity_provider.h"
#include "utils/number_format.h"

namespace {
const core::Logger kLog { QStringLiteral("ProductGrid") };
}

ProductGridModel::ProductGridModel(ProductProvider &products, CartProvider *cart, SettingsProvider *settings,
    StockQuantityProvider *stock, QObject *parent)
    : QAbstractListModel(parent)
    , m_products(products)
    , m_cart(cart)
    , m_settings(settings)
    , m_stock(stock)
{
    connect(&products, &core::ChangeNotifier::changed, this, &ProductGridModel::rebuild);
    for (core::ChangeNotifier *source : std::initializer_list<core::ChangeNotifier *> { cart, settings, stock })
        if (source)
            connect(source, &core::ChangeNotifier::changed, this, &ProductGridModel::refreshPrices);
    try {
        m_groups = ProductGroupProvider::storedProductGroups();
    } catch (const std::exception &e) {
        kLog.given(
            core::mark::warning, QStringLiteral("Failed to load product groups: ") + QString::fromUtf8(e.what()));
    }
    rebuild();
}

void ProductGridModel::setGroups(QList<ProductGroup> groups)
{
    m_groups = std::move(groups);
    rebuild();
}

ProductGridModel::~ProductGridModel() = default;

bool ProductGridModel::isLoading() const
{
    return !m_fixed && m_products.isLoading();
}

ProductGridModel *ProductGridModel::fixedCopy(QList<Product> products, QObject *parent) const
{
    auto *copy = new ProductGridModel(m_products, m_cart.data(), m_settings.data(), m_stock.data(), parent);
    copy->setFixedProducts(std::move(products));
    return copy;
}

void ProductGridModel::setFixedProducts(QList<Product> products)
{
    m_fixed = std::move(products);
    rebuild();
}

int ProductGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tiles.size());
}

void ProductGridModel::rebuild()
{
    beginResetModel();
    m_tiles.clear();
    if (m_fixed) {
        for (const Product &p : std::as_const(*m_fixed))
            m_tiles.append({ p, std::nullopt });
        m_emptyText = QStringLiteral("ไม่พบสินค้าที่ตรงกับเงื่อนไข");
        endResetModel();
        return;
    }
    const QString search = m_products.searchQuery().toLower();
    const bool pinned = m_products.filterMode() == u"favorites";
    const auto shownGroup = [&search](const ProductGroup &g) {
        return ProductGroupVariants::isVariantsGenerated(g) && (search.isEmpty() || g.name.toLower().contains(search));
    };
    if (pinned && search.isEmpty()) {
        // The pinned view shows what was pinned, whatever its state, in pin order.
        QHash<qint64, qsizetype> byId;
        const QList<Product> &all = m_products.products();
        byId.reserve(all.size());
        for (qsizetype i = 0; i < all.size(); ++i)
            byId.insert(all.at(i).id, i);
        bool anyPin = false;
        for (const ProductPin &pin : m_products.favoritePins()) {
            if (!pin.productId)
                continue;
            anyPin = true;
            bool found = false;
            if (pin.type == ProductPin::kGroupType) {
                for (const ProductGroup &g : std::as_const(m_groups))
                    if (g.id == *pin.productId) {
                        m_tiles.append({ Product(), g });
                        found = true;
                        break;
                    }
            } else if (const auto it = byId.constFind(*pin.productId); it != byId.cend()) {
                m_tiles.append({ all.at(*it), std::nullopt });
                found = true;
            }
            if (!found)
                kLog.given(core::mark::warning,
                    QStringLiteral("Pinned item not found: ") + QString::number(*pin.productId)
                        + QStringLiteral(" (type: ") + QString::number(pin.type) + QStringLiteral(")"));
        }
        m_emptyText = anyPin ? QStringLiteral("ไม่พบสินค้าที่ปักหมุด") : QStringLiteral("ยังไม่มีสินค้าโปรด");
    } else {
        const std::optional<Category> &category = m_products.selectedCategory();
        for (const ProductGroup &g : std::as_const(m_groups)) {
            if (!shownGroup(g))
                continue;
            if (!pinned && search.isEmpty() && category && ProductGroupVariants::categoryId(g) != category->id)
                continue;
            m_tiles.append({ Product(), g });
        }
        const QList<Product> filtered = m_products.filteredProducts();
        for (const Product &p : filtered)
            if (pinned || !p.productGroupId) // variants are reached through their group outside the pinned view
                m_tiles.append({ p, std::nullopt });
        m_emptyText = pinned ? QStringLiteral("ไม่พบสินค้าที่ค้นหา") : QStringLiteral("No products found");
    }
    endResetModel();
}

void ProductGridModel::refreshPrices()
{
    if (!m_tiles.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_tiles.size()) - 1));
}

std::optional<double> ProductGridModel::specialPrice(const Product &product) const
{
    if (!m_cart)
        return std::nullopt;
    const std::optional<qint64> list = m_cart->effectivePricelistId();
    return list ? product.getPriceFromPricelist(*list) : std::nullopt;
}

std::optional<double> ProductGridModel::stockBadge(const Product &product) const
{
    if (product.productType != Product::kGeneral || !m_settings || !m_stock)
        return std::nullopt;
    const std::optional<QString> shown = m_settings->getSettingValue(QStringLiteral("show_pos_stock"));
    if (!shown || shown->toLower() != u"enabled")
        return std::nullopt;
    const std::optional<double> cached = m_stock->getStockQuantity(product.id);
    if (!cached)
        return std::nullopt;
    double left = *cached;
    if (m_cart)
        for (const CartItem &line : m_cart->items())
            if (line.productId == product.id)
                left -= line.actualStockDeduction();
    return left;
}

QVariant ProductGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tiles.size())
        return {};
    const Tile &tile = m_tiles.at(index.row());
    if (tile.group) {
        switch (role) {
        case Qt::DisplayRole:
            return tile.group->name;
        case PriceTextRole:
            return numfmt::formatCounterBaht(ProductGroupVariants::basePrice(*tile.group));
        case IsGroupRole:
            return true;
        case HasImageRole:
            return !tile.group->imageUrl.value_or(QString()).isEmpty();
        default:
            return {};
        }
    }
    const Product &p = tile.product;
    switch (role) {
    case IsGroupRole:
        return false;
    case Qt::DisplayRole:
        return p.name;
    case PriceTextRole:
        return numfmt::formatCounterBaht(p.price);
    case SpecialPriceTextRole:
        if (const auto special = specialPrice(p))
            return numfmt::formatCounterBaht(*special);
        return {};
    case BadgeTextRole:
        if (const auto left = stockBadge(p))
            return numfmt::formatFixed(*left, 0);
        return {};
    case BadgeToneRole:
        if (const auto left = stockBadge(p))
            return *left > 0 ? QStringLiteral("positive")
                             : (*left == 0 ? QStringLiteral("zero") : QStringLiteral("negative"));
        return {};
    case ProductIdRole:
        return p.id;
    case HasImageRole:
        return p.imageUrl.has_value() && !p.imageUrl->isEmpty();
    default:
        return {};
    }
}
