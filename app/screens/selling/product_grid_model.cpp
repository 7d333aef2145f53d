/*
 * Turns the product catalogue, product groups and current filter into a flat list of tiles. A tile
 * holds only a position in the shown product or group list, so tiles and lists are replaced
 * together inside one model reset. A change of the products runs rebuild, while cart, settings and
 * stock changes only make the view read prices and badges again. For a large catalogue rebuild
 * shows a first page and _fillAside appends the rest from a worker, with a generation number
 * telling whether its result still fits.
 */
#include "screens/selling/product_grid_model.h"

#include "core/aside.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "models/selling/product_group_variants.h"
#include "providers/product_groups/product_group_provider.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_quantity_provider.h"
#include "utils/number_format.h"

#include <QSet>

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
    // These three may be null, and specialPrice and stockBadge then return nothing. None of them
    // affects which tiles exist, so a repaint is enough.
    for (core::ChangeNotifier *source : std::initializer_list<core::ChangeNotifier *> { cart, settings, stock })
        if (source)
            connect(source, &core::ChangeNotifier::changed, this, &ProductGridModel::refreshPrices);
    // If the stored groups cannot be read, the failure is logged and the grid carries on with
    // products alone.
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
    // A fixed list is complete when it is set, so the provider's loading state does not matter to
    // it.
    return !m_fixed && m_products.isLoading();
}

ProductGridModel *ProductGridModel::fixedCopy(QList<Product> products, QObject *parent) const
{
    auto *copy = new ProductGridModel(m_products, m_cart.data(), m_settings.data(), m_stock.data(), parent);
    // The copy's constructor has already built tiles from the whole catalogue. This call replaces
    // them, and the new generation makes any worker fill started there discard its result.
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
    // A list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_tiles.size());
}

// Works from its arguments alone, so rebuild can call it on the UI thread and _fillAside on a
// worker. A negative limit means no limit; a null emptyText also silences the warnings. In each
// tile one position is set and the other is -1.
QList<ProductGridModel::Tile> ProductGridModel::tilesFor(const Inputs &in, qsizetype limit, QString *emptyText)
{
    QList<Tile> tiles;
    const auto full = [&] { return limit >= 0 && tiles.size() >= limit; };
    const QString search = in.filter.search.toLower();
    const bool pinned = in.filter.mode == u"favorites";
    const auto shownGroup = [&search](const ProductGroup &g) {
        return ProductGroupVariants::isVariantsGenerated(g) && (search.isEmpty() || g.name.toLower().contains(search));
    };
    if (pinned && search.isEmpty()) {
        // The pinned view shows what was pinned, whatever its state, in pin order.
        QHash<qint64, qsizetype> byId;
        // The wanted ids are collected first so that the hash holds pinned products only: three
        // product pins in a catalogue of 10,000 give at most three entries.
        QSet<qint64> wanted;
        for (const ProductPin &pin : in.filter.pins)
            if (pin.productId && pin.type != ProductPin::kGroupType)
                wanted.insert(*pin.productId);
        for (qsizetype i = 0; i < in.products.size(); ++i)
            if (wanted.contains(in.products.at(i).id))
                byId.insert(in.products.at(i).id, i);
        bool anyPin = false;
        for (const ProductPin &pin : in.filter.pins) {
            if (!pin.productId)
                continue;
            // Set before the lookup, so pins that match nothing get a different empty text from
            // having no pins at all.
            anyPin = true;
            bool found = false;
            if (pin.type == ProductPin::kGroupType) {
                for (qsizetype gi = 0; gi < in.groups.size(); ++gi)
                    if (in.groups.at(gi).id == *pin.productId) {
                        tiles.append({ -1, gi });
                        found = true;
                        break;
                    }
            } else if (const auto it = byId.constFind(*pin.productId); it != byId.cend()) {
                tiles.append({ *it, -1 });
                found = true;
            }
            if (!found && emptyText) // written once, by the UI thread's pass
                kLog.given(core::mark::warning,
                    QStringLiteral("Pinned item not found: ") + QString::number(*pin.productId)
                        + QStringLiteral(" (type: ") + QString::number(pin.type) + QStringLiteral(")"));
            if (full())
                break;
        }
        if (emptyText)
            *emptyText = anyPin ? QStringLiteral("ไม่พบสินค้าที่ปักหมุด") : QStringLiteral("ยังไม่มีสินค้าโปรด");
        return tiles;
    }
    for (qsizetype gi = 0; gi < in.groups.size(); ++gi) {
        const ProductGroup &g = in.groups.at(gi);
        if (!shownGroup(g))
            continue;
        // The category narrows groups only while nothing is searched for; a search goes through
        // the groups of every category.
        if (!pinned && search.isEmpty() && in.filter.category
            && ProductGroupVariants::categoryId(g) != in.filter.category->id)
            continue;
        tiles.append({ -1, gi });
        if (full())
            return tiles;
    }
    // Variants are reached through their group outside the pinned view; a first page takes a few
    // more products than it shows, since some of them may be variants.
    const qsizetype more = limit < 0 ? -1 : 2 * (limit - tiles.size()) + 16;
    // With a limit of 60 and 10 group tiles placed, more is 2 * (60 - 10) + 16 = 116. The loop
    // still stops at 60 tiles.
    for (const qsizetype position : ProductProvider::filterPositions(in.products, in.filter, more, &in.search)) {
        // In the pinned view, reached here only with a search text, a variant may stand as a tile
        // of its own; elsewhere a product with a group id is skipped.
        if (pinned || !in.products.at(position).productGroupId)
            tiles.append({ position, -1 });
        if (full())
            break;
    }
    if (emptyText)
        *emptyText = pinned ? QStringLiteral("ไม่พบสินค้าที่ค้นหา") : QStringLiteral("No products found");
    return tiles;
}

void ProductGridModel::rebuild()
{
    // Raised before anything else, so a worker still busy with the previous lists finds its number
    // out of date.
    ++m_generation;
    if (m_fixed) {
        beginResetModel();
        // The exchange leaves m_tiles empty for the appends below and passes the old list on to be
        // released.
        core::releaseAside(std::exchange(m_tiles, {}));
        m_shownProducts = *m_fixed;
        m_shownGroups.clear();
        for (qsizetype i = 0; i < m_fixed->size(); ++i)
            m_tiles.append({ i, -1 });
        m_emptyText = QStringLiteral("ไม่พบสินค้าที่ตรงกับเงื่อนไข");
        endResetModel();
        return;
    }
    // The catalogue as loaded: the counter's first frame must not wait for the stored one to be read.
    Inputs in { m_products.products(), m_products.filter(), m_groups, m_products.loadedCatalogue().searchIndex() };
    // A small catalogue is worked out at once; a large one shows its first page of tiles now and
    // the rest when a worker has worked it out.
    const bool large = in.products.size() > kFirstPage * 10;
    // Tiles, products and groups all change between begin and end, because an old position read
    // against a new list would show the wrong product.
    beginResetModel();
    core::releaseAside(std::exchange(m_tiles, {}));
    m_tiles = tilesFor(in, large ? kFirstPage : -1, &m_emptyText);
    // The old list may be the last holder of a catalogue replaced meanwhile: freed on a worker.
    core::releaseAside(std::exchange(m_shownProducts, in.products));
    m_shownGroups = in.groups;
    endResetModel();
    if (large && m_tiles.size() >= kFirstPage)
        core::runDetached(_fillAside(std::move(in), m_generation), QStringLiteral("ProductGridModel"));
}

QCoro::Task<void> ProductGridModel::_fillAside(Inputs in, quint64 generation)
{
    // The model can be destroyed while the worker runs, so self is tested before the generation or
    // the tiles are read.
    QPointer<ProductGridModel> self(this);
    QFuture<core::Aside<QList<Tile>>> working
        = core::runAside([in = std::move(in)] { return tilesFor(in, -1, nullptr); });
    core::Aside<QList<Tile>> worked = co_await working;
    QList<Tile> tiles = worked.take();
    // The result is dropped if the model is gone, if a later rebuild replaced the lists, or if
    // there is nothing to add. With 60 tiles shown and 60 worked out, the inserted range would run
    // from 60 to 59, which is not a valid one.
    if (!self || generation != m_generation || tiles.size() <= m_tiles.size()) {
        core::releaseAside(std::move(tiles));
        co_return;
    }
    // The first page shown is the head of the whole list, worked out from the same lists (the
    // generation is unchanged): the rest is added after it.
    beginInsertRows(QModelIndex(), int(m_tiles.size()), int(tiles.size()) - 1);
    // With 60 tiles shown and 500 worked out, rows 60 to 499 are announced. After the swap the
    // local list holds the old first page, which is released below.
    std::swap(m_tiles, tiles);
    endInsertRows();
    core::releaseAside(std::move(tiles));
}

void ProductGridModel::refreshPrices()
{
    // Without tiles the last row would be -1, so there is no range to announce.
    if (!m_tiles.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_tiles.size()) - 1));
}

std::optional<double> ProductGridModel::specialPrice(const Product &product) const
{
    if (!m_cart)
        return std::nullopt;
    const std::optional<qint64> list = m_cart->effectivePricelistId();
    // Empty when no list is in effect or the product has no price in it; the tile then shows its
    // normal price alone.
    return list ? product.getPriceFromPricelist(*list) : std::nullopt;
}

std::optional<double> ProductGridModel::stockBadge(const Product &product) const
{
    if (product.productType != Product::kGeneral || !m_settings || !m_stock)
        return std::nullopt;
    const std::optional<QString> shown = m_settings->getSettingValue(QStringLiteral("show_pos_stock"));
    // A missing setting hides the badge just as any value other than "enabled" does; letter case
    // is ignored.
    if (!shown || shown->toLower() != u"enabled")
        return std::nullopt;
    const std::optional<double> cached = m_stock->getStockQuantity(product.id);
    if (!cached)
        return std::nullopt;
    // What the open cart will take is subtracted from the cached quantity. With 5 in stock and two
    // lines of this product deducting 1 and 3, the badge shows 1; a cart that takes more than is
    // left makes it negative.
    double left = *cached;
    if (m_cart)
        for (const CartItem &line : m_cart->items())
            if (line.productId == product.id)
                left -= line.actualStockDeduction();
    return left;
}

const Product &ProductGridModel::productAt(int row) const
{
    // The result is a reference, so a group row needs an empty product that outlives the call. The
    // row itself must be in range.
    static const Product none;
    const qsizetype position = m_tiles.at(row).product;
    return position < 0 ? none : m_shownProducts.at(position);
}

QVariant ProductGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tiles.size())
        return {};
    // Groups are answered first because productAt has nothing to offer for them. Roles not listed,
    // the special price and the badge among them, return an invalid QVariant.
    if (isGroupAt(index.row())) {
        const ProductGroup &group = groupAt(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return group.name;
        case PriceTextRole:
            return numfmt::formatCounterBaht(ProductGroupVariants::basePrice(group));
        case IsGroupRole:
            return true;
        case HasImageRole:
            return !group.imageUrl.value_or(QString()).isEmpty();
        default:
            return {};
        }
    }
    const Product &p = productAt(index.row());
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
        // An invalid value, unlike an empty text, tells the delegate not to strike out the normal
        // price.
        return {};
    case BadgeTextRole:
        if (const auto left = stockBadge(p))
            return numfmt::formatFixed(*left, 0);
        return {};
    case BadgeToneRole:
        // The delegate compares these words to choose the pill's colour: 3 left is "positive", 0
        // is "zero" and -2 is "negative".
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
