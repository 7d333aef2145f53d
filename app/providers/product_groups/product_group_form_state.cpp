/*
 * Holds the entries and attribute cards of a product group being created, and answers from them
 * whether a preview is allowed, which messages to show and what choice to hand on. An attribute
 * has to be chosen on a card before its values, since choosing one empties them. Changes to a card
 * with an index out of range are ignored. Nothing here notifies anyone, so the caller refreshes
 * its own view.
 */
#include "providers/product_groups/product_group_form_state.h"

#include <cmath>

void ProductGroupFormState::addCard()
{
    m_cards.append(Card {});
}

void ProductGroupFormState::removeCard(qsizetype index)
{
    if (index >= 0 && index < m_cards.size())
        m_cards.removeAt(index);
}

void ProductGroupFormState::chooseAttribute(qsizetype index, qint64 attributeId)
{
    if (index < 0 || index >= m_cards.size())
        return;
    m_cards[index].attributeId = attributeId;
    // The old ids belong to the previous attribute and would otherwise be handed on under the new
    // one.
    m_cards[index].valueIds.clear();
}

void ProductGroupFormState::setValueChosen(qsizetype index, qint64 valueId, bool chosen)
{
    if (index < 0 || index >= m_cards.size())
        return;
    QList<qint64> &ids = m_cards[index].valueIds;
    // Removing first keeps each id single and moves a repeated choice to the end: choosing 3 in
    // [3, 5] gives [5, 3].
    ids.removeAll(valueId);
    if (chosen)
        ids.append(valueId);
}

QList<Attribute> ProductGroupFormState::offered(qsizetype index, const QList<Attribute> &all) const
{
    QList<Attribute> out;
    for (const Attribute &attribute : all) {
        bool held = false;
        // The card's own attribute stays on offer, and a card with none chosen blocks nothing.
        for (qsizetype i = 0; i < m_cards.size() && !held; ++i)
            held = i != index && m_cards.at(i).attributeId == attribute.id;
        if (!held)
            out.append(attribute);
    }
    return out;
}

bool ProductGroupFormState::canPreview() const
{
    // The test for no cards is needed because the loop below would pass an empty list.
    if (name.trimmed().isEmpty() || !categoryId || basePriceText.trimmed().isEmpty() || m_cards.isEmpty())
        return false;
    for (const Card &card : m_cards)
        if (!card.attributeId || card.valueIds.isEmpty())
            return false;
    return true;
}

ProductGroupFormState::FieldErrors ProductGroupFormState::validate() const
{
    FieldErrors errors;
    if (name.trimmed().isEmpty())
        errors.name = QStringLiteral("กรุณากรอกชื่อกลุ่มสินค้า");
    if (!categoryId)
        errors.category = QStringLiteral("กรุณาเลือกหมวดหมู่");
    const QString price = basePriceText.trimmed();
    bool ok = false;
    const double value = price.toDouble(&ok);
    if (price.isEmpty())
        errors.basePrice = QStringLiteral("กรุณากรอกราคา");
    else if (!ok || !std::isfinite(value) || value < 0)
        errors.basePrice = QStringLiteral("กรุณากรอกราคาที่ถูกต้อง");
    return errors;
}

std::optional<QString> ProductGroupFormState::trimmedDescription() const
{
    const QString text = description.trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

double ProductGroupFormState::basePrice() const
{
    // Unreadable text gives 0, so validate should have passed before this is used.
    return basePriceText.trimmed().toDouble();
}

QList<ProductGroupAttribute> ProductGroupFormState::chosenAttributes() const
{
    QList<ProductGroupAttribute> out;
    // A card without an attribute would give id 0; canPreview rules such cards out beforehand.
    for (const Card &card : m_cards)
        out.append(ProductGroupAttribute { card.attributeId.value_or(0), card.valueIds });
    return out;
}
