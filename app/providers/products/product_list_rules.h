#pragma once
// The decisions of the back-office product list, apart from its widgets: the status filter, the
// selection kept across pages, the select-all header, the rows' texts and the bulk answer's text.
#include "models/products/product.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

enum class ProductFilter { active, inactive, all };

namespace productlist {

QList<ProductFilter> filters(); // in the order offered
QString filterLabel(ProductFilter filter);
// The "is_active" sent for the filter: true, false, or none for all.
std::optional<bool> isActiveOf(ProductFilter filter);

// The page's records the list shows: all but components (type 3).
QList<Product> visibleProducts(const QList<Product> &page);

// "บาร์โค้ด: 885..." or "ไม่มีบาร์โค้ด" for a missing or empty barcode.
QString barcodeLine(const Product &product);
// "ราคาปกติ: ฿35.00, ขายส่ง: ฿30.00" with each price-list price in its order.
QString priceLine(const Product &product);
QString statusLabel(bool isActive);

// "ปิดใช้งานสินค้าสำเร็จ N รายการ", and a line for the products not found when there were any.
QString bulkDeactivateMessage(const QJsonObject &answer);

// The picked product ids, in the order they were picked, whatever page they are on.
class Selection final
{
public:
    bool contains(qint64 id) const { return m_ids.contains(id); }
    void set(qint64 id, bool selected);
    void clear() { m_ids.clear(); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    qsizetype size() const { return m_ids.size(); }
    const QList<qint64> &ids() const { return m_ids; }

    // Every product of the page is picked (a page without products never is).
    bool coversPage(const QList<Product> &page) const;
    // The header's box pressed: a ticked box empties the whole selection, a clear one adds the page.
    void toggleSelectAll(const QList<Product> &page);
    // "เลือกแล้ว N รายการ" while some but not all of the page are picked, else "เลือกทั้งหมด".
    QString headerLabel(const QList<Product> &page) const;

private:
    QList<qint64> m_ids;
};

} // namespace productlist
