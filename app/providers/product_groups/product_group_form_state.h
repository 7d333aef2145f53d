#pragma once
// What the product group creation form decides, without widgets: its entries (name, description,
// base-price text, category), its attribute cards (each an attribute and the values chosen in
// choosing order; no two cards hold one attribute), the rule that enables the preview, the field
// messages of a press, and the choice handed to the preview.
#include "models/product_groups/attribute.h"
#include "models/product_groups/product_group.h"

#include <QList>
#include <QString>
#include <optional>

class ProductGroupFormState final
{
public:
    struct Card
    {
        std::optional<qint64> attributeId;
        QList<qint64> valueIds; // in choosing order
    };
    struct FieldErrors
    {
        QString name;
        QString category;
        QString basePrice;
        bool any() const { return !name.isEmpty() || !category.isEmpty() || !basePrice.isEmpty(); }
    };

    QString name;
    QString description;
    QString basePriceText = QStringLiteral("0");
    std::optional<qint64> categoryId;

    const QList<Card> &cards() const { return m_cards; }
    void addCard();
    void removeCard(qsizetype index);
    // Sets the card's attribute and empties its values (also for the same attribute again).
    void chooseAttribute(qsizetype index, qint64 attributeId);
    void setValueChosen(qsizetype index, qint64 valueId, bool chosen);
    // The attributes a card's dropdown offers: all but those other cards hold, in their order.
    QList<Attribute> offered(qsizetype index, const QList<Attribute> &all) const;

    // Name, category and price text filled, and every card (at least one) with an attribute and
    // a value. Whether the price is a number is left to the messages of a press.
    bool canPreview() const;
    FieldErrors validate() const;
    // The trimmed entries as the group's creation sends them.
    QString trimmedName() const { return name.trimmed(); }
    std::optional<QString> trimmedDescription() const;
    double basePrice() const;
    QList<ProductGroupAttribute> chosenAttributes() const;

private:
    QList<Card> m_cards;
};
