/*
 * Holds the editable rows of a variant preview: filling replaces them, edits change one row's
 * selection, price or cost, and the selected rows are read back as variants. Row indexes are
 * checked on each access, so one out of range changes nothing.
 */
#include "providers/product_groups/variant_preview_state.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace {

std::optional<double> readMoney(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

void VariantPreviewState::fill(const ProductGroupPreviewResponse &preview)
{
    m_rows.clear();
    m_rows.reserve(preview.variants.size());
    // Each row starts selected, and a missing cost becomes 0, which selectedVariants() later hands
    // on as a real value.
    for (const ProductVariantPreview &variant : preview.variants)
        m_rows.append(Row { variant.name, variant.price, variant.cost.value_or(0.0), variant.attributes, true });
}

qsizetype VariantPreviewState::selectedCount() const
{
    return std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &row) { return row.isSelected; });
}

bool VariantPreviewState::allSelected() const
{
    // No rows counts as not all selected.
    return !m_rows.isEmpty() && selectedCount() == m_rows.size();
}

void VariantPreviewState::setSelected(qsizetype index, bool selected)
{
    if (index >= 0 && index < m_rows.size())
        m_rows[index].isSelected = selected;
}

void VariantPreviewState::toggleAll()
{
    // A partial selection is completed first: with 2 of 3 rows selected, one call selects all 3
    // and the next clears them.
    const bool select = !allSelected();
    for (Row &row : m_rows)
        row.isSelected = select;
}

void VariantPreviewState::setPriceText(qsizetype index, const QString &text)
{
    // Unreadable text keeps the last valid price, so a half-typed entry doesn't reset it.
    if (const std::optional<double> value = readMoney(text); value && index >= 0 && index < m_rows.size())
        m_rows[index].price = *value;
}

void VariantPreviewState::setCostText(qsizetype index, const QString &text)
{
    if (const std::optional<double> value = readMoney(text); value && index >= 0 && index < m_rows.size())
        m_rows[index].cost = *value;
}

double VariantPreviewState::profit(qsizetype index) const
{
    if (index < 0 || index >= m_rows.size())
        return 0.0;
    // Negative when the cost is higher: 80 less 100 gives -20.
    return m_rows.at(index).price - m_rows.at(index).cost;
}

QList<ProductVariantPreview> VariantPreviewState::selectedVariants() const
{
    QList<ProductVariantPreview> out;
    for (const Row &row : m_rows)
        if (row.isSelected)
            out.append(ProductVariantPreview { row.name, row.price, row.cost, row.attributes, true });
    return out;
}

QString VariantPreviewState::keptMoneyText(const QString &text)
{
    // Keeps the longest valid start: "12.345" gives "12.34", "12." stays, and ".5" gives an empty
    // text because a digit must come first.
    static const QRegularExpression kept(QStringLiteral("^\\d+\\.?\\d{0,2}"));
    return kept.match(text).captured(0);
}
