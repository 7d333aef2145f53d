#pragma once
// The entries of a promotion form's picker as a list model, so a picker over the whole catalogue
// (100,000 products) needs no widget per entry: products kept as positions in the shared
// catalogue list (their second line made only when shown), or a short list of groups or
// categories with their lines made up front. Owned by the picker dialog.
#include "models/products/product.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

class PromotionPickerModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PromotionPickerModel)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        DetailRole, // the second line
        MarkedRole, // a product already in the set: a check mark after it
    };
    // What the second line of a product says.
    enum class Detail {
        Code, // "รหัส: " and the barcode, or "ไม่มีบาร์โค้ด"
        Price, // "ราคา: 12.00 บาท"
        IdAndPrice, // "ID: 3 | ราคา: 12.00"
        Barcode, // the barcode, or nothing
    };
    struct Entry
    {
        qint64 id = 0;
        QString name;
        QString detail;
    };

    explicit PromotionPickerModel(QObject *parent = nullptr);

    void setProducts(QList<Product> products, QList<qsizetype> rows, Detail detail, QSet<qint64> marked = {});
    void setEntries(QList<Entry> entries);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The product of a row (a products picker only).
    const Product &productAt(int row) const { return m_products.at(m_rows.at(row)); }

private:
    QList<Product> m_products;
    QList<qsizetype> m_rows;
    Detail m_detail = Detail::Code;
    QSet<qint64> m_marked;
    QList<Entry> m_entries;
};
