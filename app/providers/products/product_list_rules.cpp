/*
 * Decides what the product list sends and shows, and keeps the picked products. The filter, row
 * and message functions depend on their arguments alone. Selection is the one part with state: it
 * holds ids rather than rows, so picks survive a change of page, and its header functions compare
 * those ids with the page passed in.
 */
#include "providers/products/product_list_rules.h"

#include "core/json_reader.h"
#include "utils/number_format.h"

#include <algorithm>

namespace productlist {

QList<ProductFilter> filters()
{
    return { ProductFilter::active, ProductFilter::inactive, ProductFilter::all };
}

QString filterLabel(ProductFilter filter)
{
    switch (filter) {
    case ProductFilter::active:
        return QStringLiteral("ใช้งาน");
    case ProductFilter::inactive:
        return QStringLiteral("ไม่ใช้งาน");
    case ProductFilter::all:
        break;
    }
    return QStringLiteral("ทั้งหมด");
}

// None means the status does not restrict the list, which is different from false, the inactive
// products only.
std::optional<bool> isActiveOf(ProductFilter filter)
{
    switch (filter) {
    case ProductFilter::active:
        return true;
    case ProductFilter::inactive:
        return false;
    case ProductFilter::all:
        break;
    }
    return std::nullopt;
}

QList<Product> visibleProducts(const QList<Product> &page)
{
    QList<Product> out;
    std::copy_if(page.cbegin(), page.cend(), std::back_inserter(out),
        [](const Product &p) { return p.productType != Product::kComponent; });
    return out;
}

// The barcode is optional and may also be present but empty, as the product form stores a blank
// field. Presence is tested first because an absent value must not be dereferenced.
QString barcodeLine(const Product &product)
{
    if (!product.barcode || product.barcode->isEmpty())
        return QStringLiteral("ไม่มีบาร์โค้ด");
    return QStringLiteral("บาร์โค้ด: ") + *product.barcode;
}

QString priceLine(const Product &product)
{
    QString line = QStringLiteral("ราคาปกติ: ฿") + numfmt::formatFixed(product.price, 2);
    for (const ProductPricelistPrice &price : product.pricelistPrices)
        line
            += QStringLiteral(", ") + price.pricelistName + QStringLiteral(": ฿") + numfmt::formatFixed(price.price, 2);
    return line;
}

QString statusLabel(bool isActive)
{
    return isActive ? QStringLiteral("ใช้งาน") : QStringLiteral("ไม่ใช้งาน");
}

QString bulkDeactivateMessage(const QJsonObject &answer)
{
    const core::JsonReader reader(answer, QStringLiteral("bulk-status"));
    const qint64 updated = reader.lenientInt(QStringLiteral("updated_count"));
    const qint64 notFound = reader.lenientInt(QStringLiteral("not_found_count"));
    QString text = QStringLiteral("ปิดใช้งานสินค้าสำเร็จ ") + QString::number(updated) + QStringLiteral(" รายการ");
    // With 3 updated and 1 not found the text has two lines; with 0 not found it has one.
    if (notFound > 0)
        text += QStringLiteral("\nไม่พบสินค้า ") + QString::number(notFound) + QStringLiteral(" รายการ");
    return text;
}

void Selection::set(qint64 id, bool selected)
{
    if (selected) {
        // Keeps each id once, so size() is the number of products picked; picking one again leaves
        // it in its place.
        if (!m_ids.contains(id))
            m_ids.append(id);
    } else {
        m_ids.removeAll(id);
    }
}

bool Selection::coversPage(const QList<Product> &page) const
{
    // all_of is true for an empty page. Without the first test, toggleSelectAll on such a page
    // would wipe the picks made on other pages.
    return !page.isEmpty()
        && std::all_of(page.cbegin(), page.cend(), [this](const Product &p) { return contains(p.id); });
}

// With page 1 fully picked and page 2 shown, the first press adds page 2 and the second empties
// both. Rows of the page that are already picked are not added twice.
void Selection::toggleSelectAll(const QList<Product> &page)
{
    if (coversPage(page)) {
        clear();
        return;
    }
    for (const Product &p : page)
        set(p.id, true);
}

// The number counts picks on all pages: 3 picked on page 1 still read as 3 while page 2 shows none
// ticked.
QString Selection::headerLabel(const QList<Product> &page) const
{
    if (!isEmpty() && !coversPage(page))
        return QStringLiteral("เลือกแล้ว ") + QString::number(size()) + QStringLiteral(" รายการ");
    return QStringLiteral("เลือกทั้งหมด");
}

} // namespace productlist
