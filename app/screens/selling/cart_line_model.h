#pragma once
// The cart panel's lines: a list model over the cart's lines that follows the cart by change (a
// changed line is one dataChanged, a new line one inserted row, a removed line one removed row),
// and the delegate that paints each line as its card: the product name over at most two rows
// with the edit mark, the serial count, the quantity chip, the unit price and the line total.
// Nothing per line is a widget, so a scan into a long cart costs the same as into a short one.
#include "models/sales/sale.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStyledItemDelegate>

class CartLineModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartLineModel)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        SerialsRole, // "3 Serial", empty without serial numbers
        QuantityRole, // the chip's text
        UnitPriceRole,
        OriginalPriceRole, // the struck-through normal price of a special price, empty otherwise
        TotalRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // Takes the cart's lines; only the rows of the lines that differ from those shown change.
    void follow(const QList<CartItem> &items);
    const QList<CartItem> &lines() const { return m_lines; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }
    QVariant data(const QModelIndex &index, int role) const override;

    // Whether a card would look the same for both lines.
    static bool showsAlike(const CartItem &a, const CartItem &b);
    static QString quantityChipText(const CartItem &item);
    static QString unitPriceText(const CartItem &item);
    static QString totalText(const CartItem &item);

private:
    QList<CartItem> m_lines;
};

class CartLineDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartLineDelegate)

public:
    explicit CartLineDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // The fonts of a card, from the list's own font, with the heights of their rows.
    struct Fonts
    {
        QFont name;
        QFont body;
        QFont chip;
        QFont struck;
        QFont special;
        QFont total;
        int nameHeight = 0;
        int nameSpacing = 0;
        int bodyHeight = 0;
        int chipHeight = 0;
        int totalHeight = 0;
    };
    // Made once per list font: the list asks every row's size whenever a line comes or goes.
    const Fonts &fontsOf(const QFont &base) const;
    // The width the name may take on a card of `cardWidth`.
    static int nameWidth(int cardWidth);
    // Whether the name takes two rows at that width. The list asks every row's size whenever a
    // line comes or goes, so each name's width on one row is measured once, not shaped each time.
    bool nameWraps(const QString &name, const Fonts &fonts, int width) const;

    mutable QFont m_measuredIn;
    mutable Fonts m_fonts;
    mutable QHash<QString, int> m_nameAdvance;
};
