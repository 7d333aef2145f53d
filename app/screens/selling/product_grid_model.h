#pragma once
// The tiles of the selling grid as an item model, so the whole catalogue scrolls without a widget
// per product: which products are shown follows the product holder's search text and filter mode
// (pinned view, all, one category), and each tile's price lines follow the cart's price list and
// its stock badge the stock cache minus what the cart holds. Owned by the grid view.
#include "models/product_groups/product_group.h"
#include "models/products/product.h"
#include "providers/products/product_provider.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <optional>

class CartProvider;
class SettingsProvider;
class StockQuantityProvider;

class ProductGridModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductGridModel)

public:
    enum Role {
        PriceTextRole = Qt::UserRole + 1, // "฿12.00"
        SpecialPriceTextRole, // the effective price list's price, or an invalid value
        BadgeTextRole, // the stock left, or an invalid value when no badge is shown
        BadgeToneRole, // "positive", "zero" or "negative"
        ProductIdRole,
        HasImageRole,
        IsGroupRole, // a product group's tile (its price is the base price)
    };

    ProductGridModel(ProductProvider &products, CartProvider *cart = nullptr, SettingsProvider *settings = nullptr,
        StockQuantityProvider *stock = nullptr, QObject *parent = nullptr);
    ~ProductGridModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // A tile shows a product or a product group.
    bool isGroupAt(int row) const { return m_tiles.at(row).group >= 0; }
    const Product &productAt(int row) const;
    const ProductGroup &groupAt(int row) const { return m_shownGroups.at(m_tiles.at(row).group); }
    // The stored product groups, read once when the model is made; tests may set others.
    void setGroups(QList<ProductGroup> groups);
    // The text shown instead of tiles when there are none, for the current mode and search.
    const QString &emptyText() const { return m_emptyText; }
    bool isLoading() const;
    ProductProvider &products() const { return m_products; }

    // The stock left after the cart for a product of type 1 when the shop shows it; none otherwise.
    std::optional<double> stockBadge(const Product &product) const;
    std::optional<double> specialPrice(const Product &product) const;

    // Works out the tiles again from the product holder.
    void rebuild();

    // A model of the given products only, in their order (a product group's variants), priced
    // and badged like this one's tiles. Owned by `parent`.
    ProductGridModel *fixedCopy(QList<Product> products, QObject *parent) const;
    void setFixedProducts(QList<Product> products);

private:
    // Tiles shown at once when the catalogue is large; the rest follow from a worker.
    static constexpr qsizetype kFirstPage = 120;
    // A tile is a position in the product list or the group list the tiles were worked out from,
    // not a copy: a catalogue of a million products is held once, not once more per tile.
    struct Tile
    {
        qsizetype product = -1;
        qsizetype group = -1;
    };
    // What the tiles are worked out from (copies: Qt's containers share their data).
    struct Inputs
    {
        QList<Product> products;
        ProductProvider::Filter filter;
        QList<ProductGroup> groups;
        ProductSearchIndex search; // the catalogue's, when made for `products`
    };
    // The tiles for `in`, the first `limit` only when `limit` >= 0 (any thread).
    static QList<Tile> tilesFor(const Inputs &in, qsizetype limit, QString *emptyText);
    QCoro::Task<void> _fillAside(Inputs in, quint64 generation);
    void refreshPrices();

    ProductProvider &m_products;
    QPointer<CartProvider> m_cart;
    QPointer<SettingsProvider> m_settings;
    QPointer<StockQuantityProvider> m_stock;
    QList<ProductGroup> m_groups;
    QList<Tile> m_tiles;
    // The lists m_tiles point into (shared with the holders' own).
    QList<Product> m_shownProducts;
    QList<ProductGroup> m_shownGroups;
    QString m_emptyText;
    std::optional<QList<Product>> m_fixed;
    quint64 m_generation = 0;
};
