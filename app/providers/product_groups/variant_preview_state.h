#pragma once
// The rows of the variant preview, without widgets: one per variant the server proposed, with
// the price and cost the user may change (a text that does not read keeps the last value), the
// selection, the counts and profits the page shows, and the variants a confirmation sends
// (the selected rows in order, each with a cost: 0 when none was proposed or entered).
#include "models/product_groups/product_group.h"

#include <QList>
#include <QString>

class VariantPreviewState final
{
public:
    struct Row
    {
        QString name;
        double price = 0.0;
        double cost = 0.0;
        QList<VariantAttributeInfo> attributes;
        bool isSelected = true;
    };

    void fill(const ProductGroupPreviewResponse &preview);
    const QList<Row> &rows() const { return m_rows; }
    qsizetype selectedCount() const;
    bool allSelected() const;
    void setSelected(qsizetype index, bool selected);
    // The heading checkbox: selects every row, or clears them all when all were selected.
    void toggleAll();
    // The field's text as a number; one that does not read leaves the row as it was.
    void setPriceText(qsizetype index, const QString &text);
    void setCostText(qsizetype index, const QString &text);
    double profit(qsizetype index) const;
    QList<ProductVariantPreview> selectedVariants() const;

    // What a price or cost field keeps of a typed text: digits, then at most a point and two
    // digits ("12.345" -> "12.34", "-" -> "").
    static QString keptMoneyText(const QString &text);

private:
    QList<Row> m_rows;
};
