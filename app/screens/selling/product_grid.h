#pragma once
// The catalogue column of the selling screen: a grid of product tiles over ProductGridModel,
// painted by a delegate (no widget per product), three to a row; a tap hands the product to the
// screen, a tap on a group's tile the group. Shows a progress circle while the catalogue loads
// and the model's text when empty.
#include "models/products/product.h"

#include <QWidget>
#include <functional>

struct ProductGroup;
class ProductGridModel;
class QLabel;
class QListView;
class QStackedLayout;

class ProductGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductGrid)

public:
    ProductGrid(ProductGridModel *model, std::function<void(const Product &)> onTap, QWidget *parent = nullptr);

    // What a tap on a group's tile does (the selling screen opens the group's variants); without
    // one such a tap does nothing.
    void setGroupTap(std::function<void(const ProductGroup &)> onGroupTap);
    // Taps the tile of that row (for tests and keyboard activation).
    void tapRow(int row);
    // Tiles to a row (three at first) and a tile's height to its width (1.5 at first).
    void setColumns(int columns, double heightRatio = 1.5);
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void layoutTiles();

    ProductGridModel *m_model;
    int m_columns = 3;
    double m_heightRatio = 1.5;
    std::function<void(const Product &)> m_onTap;
    std::function<void(const ProductGroup &)> m_onGroupTap;
    QStackedLayout *m_stack = nullptr;
    QListView *m_view = nullptr;
    QLabel *m_empty = nullptr;
};
