#pragma once
// The variant preview's table as an item model over its VariantPreviewState, so a preview of
// thousands of variants needs no item per cell: a tick column, the row number, name, attribute
// values, the editable price and cost (a typed text keeps digits and two decimals; one that
// does not read leaves the row as it was) and the profit. Owned by the preview screen's table.
#include "providers/product_groups/variant_preview_state.h"

#include <QAbstractTableModel>

class VariantPreviewModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VariantPreviewModel)

public:
    enum Column { Check, Number, Name, Attributes, Price, Cost, Profit, ColumnCount };
    // The profit column's tone: "positive" (0 included) or "negative".
    static constexpr int ProfitToneRole = Qt::UserRole + 1;

    explicit VariantPreviewModel(VariantPreviewState &state, QObject *parent = nullptr);

    // The state's rows changed as a whole (a new preview): the table is laid out again.
    void reload();
    // The heading tick: every row selected, or all cleared when all were.
    void toggleAll();
    void setSelected(int row, bool selected);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "สี: ดำ, ไซส์: L"; an attribute or value without a name shows its id ("#3").
    static QString attributeText(const QList<VariantAttributeInfo> &attributes);

Q_SIGNALS:
    // The selection changed (one row or all): the counts above and below the table follow it.
    void selectionChanged();

private:
    VariantPreviewState &m_state;
};
