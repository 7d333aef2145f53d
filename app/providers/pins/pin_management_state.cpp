/*
 * Derives what a pin board screen shows from three borrowed holders and two filter fields, and
 * passes pinning and unpinning on to the pin holder. Nothing derived is stored: a change in the
 * pin holder or in a filter only sends a notification, and the getters work out the face, counter
 * and positions afresh when read. The holders are watched through QPointer, so a getter falls back
 * to a default once its holder has gone. The filter, column and matching rules are static and
 * depend on their arguments alone.
 */
#include "providers/pins/pin_management_state.h"

#include "providers/pins/product_pin_provider.h"
#include "providers/product_groups/product_group_provider.h"
#include "providers/products/product_provider.h"

PinManagementState::PinManagementState(
    ProductPinProvider &pins, ProductProvider &products, ProductGroupProvider &groups, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_pins(&pins)
    , m_products(&products)
    , m_groups(&groups)
{
    // Only the pin holder's changes are passed on. The products and groups are read when offer()
    // is called.
    connect(&pins, &ProductPinProvider::changed, this, &PinManagementState::notifyListeners);
}

PinManagementState::Face PinManagementState::face() const
{
    // Loading is tested before the error and the list. The pin holder also reports loading during
    // a pin or an unpin, so the grid gives way to the loading face for these too. A holder that
    // has gone counts as loading.
    if (!m_pins || m_pins->isLoading())
        return Face::loading;
    if (m_pins->error())
        return Face::failed;
    // The filtered list decides, so a search without hits gives the empty face even on a full
    // board; emptyText() then words it by whether a filter is set.
    return filteredPins().isEmpty() ? Face::empty : Face::grid;
}

QString PinManagementState::errorText() const
{
    return m_pins ? m_pins->error().value_or(QString()) : QString();
}

QList<ProductPin> PinManagementState::filteredPins() const
{
    return m_pins ? filter(m_pins->pins(), m_search, m_onlyFilled) : QList<ProductPin>();
}

QString PinManagementState::counterText() const
{
    // Counts the whole board whatever the filters: with 12 filled positions and a search that
    // shows 2 of them, the text still ends in 12/300.
    const int filled = m_pins ? m_pins->filledPinsCount() : 0;
    return QStringLiteral("ปัก: ") + QString::number(filled) + QStringLiteral("/") + QString::number(kBoardSize);
}

QString PinManagementState::emptyText() const
{
    return !m_search.isEmpty() || m_onlyFilled ? QStringLiteral("ไม่พบข้อมูลที่ค้นหา") : QStringLiteral("ยังไม่มีการปักหมุดสินค้า");
}

void PinManagementState::setSearchText(const QString &text)
{
    // Setting the same text again sends no notification, which spares listeners from filtering the
    // board anew for nothing.
    if (text == m_search)
        return;
    m_search = text;
    notifyListeners();
}

void PinManagementState::setOnlyFilled(bool only)
{
    if (only == m_onlyFilled)
        return;
    m_onlyFilled = only;
    notifyListeners();
}

QCoro::Task<void> PinManagementState::loadData()
{
    QPointer<ProductPinProvider> pins = m_pins;
    QPointer<ProductProvider> products = m_products;
    QPointer<ProductGroupProvider> groups = m_groups;
    // All three holders must be there before the first load starts, so a partial load is never
    // begun.
    if (!pins || !products || !groups)
        co_return;
    // Tasks start when made: the three loads run side by side and are awaited in turn.
    QCoro::Task<void> pinLoad = pins->loadPins();
    QCoro::Task<void> productLoad = products->loadProducts();
    QCoro::Task<void> groupLoad = groups->loadProductGroups();
    // Nothing from here on touches a member, so this object may go while the loads run. The wait
    // lasts as long as the slowest load, not the sum of the three.
    co_await pinLoad;
    co_await productLoad;
    co_await groupLoad;
}

QList<ProductPin> PinManagementState::filter(const QList<ProductPin> &pins, const QString &search, bool onlyFilled)
{
    const QString lowered = search.toLower();
    QList<ProductPin> shown;
    for (const ProductPin &pin : pins) {
        if (onlyFilled && !pin.productId)
            continue;
        if (!search.isEmpty()) {
            // A position without a name is dropped before its number is looked at, so searching
            // "12" skips an unnamed position 12 but finds named positions 12, 112 and 120.
            if (!pin.productName)
                continue;
            if (!pin.productName->toLower().contains(lowered) && !QString::number(pin.id).contains(search))
                continue;
        }
        shown.append(pin);
    }
    return shown;
}

int PinManagementState::columnsFor(int width)
{
    // The bounds are exclusive: a width of 1200 gives 8 columns and 1201 gives 10.
    if (width > 1200)
        return 10;
    if (width > 900)
        return 8;
    if (width > 600)
        return 6;
    return 4;
}

PinManagementState::CardKind PinManagementState::kindOf(const ProductPin &pin)
{
    // The item id is looked at before the type, so a position without an item is empty whatever
    // its type says. Any type other than the group one counts as a product.
    if (!pin.productId)
        return CardKind::empty;
    return pin.type == ProductPin::kGroupType ? CardKind::group : CardKind::product;
}

PinManagementState::Offer PinManagementState::offer() const
{
    // Static lists give both branches of the conditionals below something that outlives the call,
    // so no temporary list is needed for a missing holder.
    static const QList<Product> noProducts;
    static const QList<ProductGroup> noGroups;
    return offerOf(m_products ? m_products->products() : noProducts, m_groups ? m_groups->productGroups() : noGroups);
}

PinManagementState::Offer PinManagementState::offerOf(const QList<Product> &products, const QList<ProductGroup> &groups)
{
    Offer offer;
    for (const Product &product : products)
        if (product.productType == Product::kGeneral && product.isActive)
            offer.products.append(product);
    for (const ProductGroup &group : groups)
        if (group.isVariantsGenerated)
            offer.groups.append(group);
    return offer;
}

QList<qsizetype> PinManagementState::matchingProducts(const QList<Product> &products, const QString &search)
{
    // The rows are indexes into the list passed in, so they hold only while the caller keeps that
    // same list unchanged.
    QList<qsizetype> rows;
    rows.reserve(products.size());
    for (qsizetype i = 0; i < products.size(); ++i) {
        const Product &product = products.at(i);
        // The empty search is tested first and spares the text comparisons. A product without a
        // barcode can be found by its name only.
        if (search.isEmpty() || product.name.contains(search, Qt::CaseInsensitive)
            || (product.barcode && product.barcode->contains(search, Qt::CaseInsensitive)))
            rows.append(i);
    }
    return rows;
}

QList<qsizetype> PinManagementState::matchingGroups(const QList<ProductGroup> &groups, const QString &search)
{
    QList<qsizetype> rows;
    // An empty search needs no case of its own: every string contains the empty string, so all
    // rows are returned.
    for (qsizetype i = 0; i < groups.size(); ++i)
        if (groups.at(i).name.contains(search, Qt::CaseInsensitive))
            rows.append(i);
    return rows;
}

QString PinManagementState::unpinQuestion(const ProductPin &pin)
{
    return QStringLiteral("คุณต้องการยกเลิกการปักหมุด \"") + pin.productName.value_or(QString())
        + QStringLiteral("\" ที่ตำแหน่ง ") + QString::number(pin.id) + QStringLiteral(" หรือไม่?");
}

QCoro::Task<Outcome> PinManagementState::pin(qint64 position, qint64 itemId, qint64 type)
{
    const QPointer<PinManagementState> alive(this);
    QPointer<ProductPinProvider> pins = m_pins;
    if (!pins)
        co_return Outcome {};
    const bool ok = co_await pins->createOrUpdatePin(position, itemId, type);
    // A failed request and a vanished screen state give the same empty outcome. The failure's text
    // stays in the pin holder, where errorText() reads it.
    if (!alive || !ok)
        co_return Outcome {};
    // Any type but the product one is worded as a group.
    const QString what = type == ProductPin::kProductType ? QStringLiteral("สินค้า") : QStringLiteral("กลุ่มสินค้า");
    co_return Outcome { true,
        QStringLiteral("ปักหมุด") + what + QStringLiteral("ที่ตำแหน่ง ") + QString::number(position)
            + QStringLiteral(" สำเร็จ") };
}

QCoro::Task<Outcome> PinManagementState::unpin(qint64 position)
{
    const QPointer<PinManagementState> alive(this);
    QPointer<ProductPinProvider> pins = m_pins;
    if (!pins)
        co_return Outcome {};
    const bool ok = co_await pins->deletePin(position);
    // As in pin(), only a success carries a message.
    if (!alive || !ok)
        co_return Outcome {};
    co_return Outcome { true,
        QStringLiteral("ยกเลิกการปักหมุดที่ตำแหน่ง ") + QString::number(position) + QStringLiteral(" สำเร็จ") };
}
