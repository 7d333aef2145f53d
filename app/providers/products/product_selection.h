#pragma once
#include "models/products/product.h"

#include <QList>
#include <QString>

// The picked product ids, in the order they were picked, whatever page they are on.
class ProductSelection final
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
