#pragma once
// What the pin management screen decides over the application-wide ProductPinProvider: the face of
// its body, the search and only-filled filters over the positions, the counter, the grid's columns
// by width, the kind of each card, what the picker offers and finds (row numbers into the offered
// lists, so a catalogue of 100,000 products is never copied per keystroke), and pinning and
// clearing with the snack bar each ends with. Owned by its screen.
#include "core/change_notifier.h"
#include "models/pins/product_pin.h"
#include "models/product_groups/product_group.h"
#include "models/products/product.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

class ProductGroupProvider;
class ProductPinProvider;
class ProductProvider;

class PinManagementState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PinManagementState)

public:
    enum class Face { loading, failed, empty, grid };
    enum class CardKind { empty, group, product };
    // The items the picker offers, gathered when it opens.
    struct Offer
    {
        QList<Product> products; // active general goods
        QList<ProductGroup> groups; // groups whose variants are generated
    };

    static constexpr int kBoardSize = 300; // the counter's fixed figure

    PinManagementState(
        ProductPinProvider &pins, ProductProvider &products, ProductGroupProvider &groups, QObject *parent = nullptr);

    Face face() const;
    QString errorText() const;
    const QString &searchText() const { return m_search; }
    bool onlyFilled() const { return m_onlyFilled; }
    // The holder's positions the filters let through, in its order.
    QList<ProductPin> filteredPins() const;
    // "ปัก: <filled>/300".
    QString counterText() const;
    // "ไม่พบข้อมูลที่ค้นหา" while a filter is set, else "ยังไม่มีการปักหมุดสินค้า".
    QString emptyText() const;

    void setSearchText(const QString &text);
    void setOnlyFilled(bool only);

    // The positions, the catalogue and the groups, all three at once; also the retry.
    QCoro::Task<void> loadData();

    // Only filled positions when `onlyFilled`; with a search, a position with a name that holds it
    // (ignoring case) or whose number holds it as typed. An empty position is never found.
    static QList<ProductPin> filter(const QList<ProductPin> &pins, const QString &search, bool onlyFilled);
    // 10 columns above 1200 pixels, 8 above 900, 6 above 600, else 4.
    static int columnsFor(int width);
    static CardKind kindOf(const ProductPin &pin);

    Offer offer() const;
    static Offer offerOf(const QList<Product> &products, const QList<ProductGroup> &groups);
    // The rows of `products` whose name or barcode holds `search`, ignoring case; all when empty.
    static QList<qsizetype> matchingProducts(const QList<Product> &products, const QString &search);
    // The rows of `groups` whose name holds `search`, ignoring case.
    static QList<qsizetype> matchingGroups(const QList<ProductGroup> &groups, const QString &search);

    // The question before clearing a position.
    static QString unpinQuestion(const ProductPin &pin);

    // Pins an item (type 1 a product, 2 a group) to an empty position. Each tells a success's
    // message, or nothing (the error view tells a failure).
    QCoro::Task<Outcome> pin(qint64 position, qint64 itemId, qint64 type);
    QCoro::Task<Outcome> unpin(qint64 position);

private:
    QPointer<ProductPinProvider> m_pins;
    QPointer<ProductProvider> m_products;
    QPointer<ProductGroupProvider> m_groups;
    QString m_search;
    bool m_onlyFilled = false;
};
