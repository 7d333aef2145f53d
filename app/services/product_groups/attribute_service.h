#pragma once
// The REST client of the shop server's "/attributes" resource: headings (listed, created,
// changed; never deleted) and the values under each (listed, created, changed, deleted). Every
// answer is read under "data"; failures pass through handleError under the operation's name.
#include "models/product_groups/attribute.h"
#include "services/api/base_api_service.h"

#include <QList>

class AttributeService final : public BaseApiService
{
public:
    AttributeService();

    QCoro::Task<QList<Attribute>> getAttributes() const;
    QCoro::Task<Attribute> createAttribute(Attribute attribute) const; // body: toCreateJson
    QCoro::Task<Attribute> updateAttribute(qint64 id, Attribute attribute) const;
    QCoro::Task<QList<AttributeValue>> getAttributeValues(qint64 attributeId) const;
    QCoro::Task<AttributeValue> createAttributeValue(qint64 attributeId, AttributeValue value) const;
    QCoro::Task<AttributeValue> updateAttributeValue(qint64 attributeId, qint64 valueId, AttributeValue value) const;
    // A refusal (a value in use) reaches the caller as the server's message.
    QCoro::Task<void> deleteAttributeValue(qint64 attributeId, qint64 valueId) const;
};
