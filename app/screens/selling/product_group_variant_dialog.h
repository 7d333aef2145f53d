#pragma once
// The variants of one product group, narrowed by one value per attribute, shown as the grid's own
// painted tiles (stock badge and price-list price included): a tap on a variant closes the
// dialog and hands the variant to the selling screen's product tap. Wider than high, the filters
// stand left of three columns of tiles; otherwise above two. Opened from a group tile of the
// grid; deletes itself when closed.
#include "models/product_groups/product_group.h"
#include "models/products/product.h"
#include "models/selling/product_group_variants.h"

#include <QDialog>
#include <functional>

class ProductGrid;
class ProductGridModel;
class QBoxLayout;
class QLabel;
class QPushButton;

class ProductGroupVariantDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductGroupVariantDialog)

public:
    // `tiles` is the grid's model, whose cart, settings and stock price and badge the variants.
    ProductGroupVariantDialog(ProductGroup group, QList<Product> products, std::function<void(const Product &)> onTap,
        const ProductGridModel &tiles, QWidget *parent = nullptr);

    // Opens the variants of `group`, picked from the whole catalogue of `tiles`, over `parent`;
    // the dialog deletes itself when closed.
    static void openFor(const ProductGroup &group, const ProductGridModel &tiles,
        std::function<void(const Product &)> onTap, QWidget *parent);

    const QList<Product> &shown() const { return m_shown; }
    void tapVariant(int row);
    bool isLandscape() const { return m_landscape; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();
    void choose(const QString &attribute, const std::optional<QString> &value);
    void refresh();

    ProductGroup m_group;
    QList<Product> m_products;
    std::function<void(const Product &)> m_onTap;
    ProductGroupVariants::Choices m_choices;
    QList<Product> m_shown;
    QList<std::pair<QString, std::pair<std::optional<QString>, QPushButton *>>> m_chips;
    QLabel *m_count = nullptr;
    ProductGridModel *m_model = nullptr;
    ProductGrid *m_grid = nullptr;
    QBoxLayout *m_body = nullptr;
    QWidget *m_filters = nullptr;
    QWidget *m_variants = nullptr;
    bool m_landscape = true;
};
