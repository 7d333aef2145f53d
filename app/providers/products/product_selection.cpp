/*
 * Keeps picks as ids apart from any page, so they outlast paging; page questions are answered
 * afresh on each call.
 */
#include "providers/products/product_selection.h"

#include <algorithm>

void ProductSelection::set(qint64 id, bool selected)
{
    if (selected) {
        // Keeps ids unique, so size() counts products.
        if (!m_ids.contains(id))
            m_ids.append(id);
    } else {
        m_ids.removeAll(id);
    }
}

bool ProductSelection::coversPage(const QList<Product> &page) const
{
    return !page.isEmpty()
        && std::all_of(page.cbegin(), page.cend(), [this](const Product &p) { return contains(p.id); });
}

void ProductSelection::toggleSelectAll(const QList<Product> &page)
{
    if (coversPage(page)) {
        clear();
        return;
    }
    for (const Product &p : page)
        set(p.id, true);
}

QString ProductSelection::headerLabel(const QList<Product> &page) const
{
    // Counts picks on other pages too: two picked elsewhere and none here read "เลือกแล้ว 2
    // รายการ".
    if (!isEmpty() && !coversPage(page))
        return QStringLiteral("เลือกแล้ว ") + QString::number(size()) + QStringLiteral(" รายการ");
    return QStringLiteral("เลือกทั้งหมด");
}
