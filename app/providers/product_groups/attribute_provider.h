#pragma once
// The application-wide holder of the attributes: the headings last loaded (created ones
// appended, changed ones replaced in place) and, per heading, the values loaded or added so far.
// A heading's values are fetched once: a heading counts as loaded as soon as it has an entry.
// Every operation notifies at its end, also on failure; failures are rethrown and leave the
// lists as they were. The three refusals of its own ("Attribute not found", "Values not loaded",
// "Value not found") are AppErrors raised before any request.
#include "core/change_notifier.h"
#include "models/product_groups/attribute.h"
#include "services/product_groups/attribute_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <optional>

class AttributeProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttributeProvider)

public:
    explicit AttributeProvider(QObject *parent = nullptr);
    ~AttributeProvider() override;

    const QList<Attribute> &attributes() const { return m_attributes; }
    bool isLoading() const { return m_isLoading; }
    QList<AttributeValue> getValues(qint64 attributeId) const { return m_values.value(attributeId); }
    bool hasLoadedValues(qint64 attributeId) const { return m_values.contains(attributeId); }

    QCoro::Task<void> loadAttributes();
    // Fetches the heading's values unless it has an entry already (then returns at once, silently).
    QCoro::Task<void> loadAttributeValues(qint64 attributeId);
    // New headings and values are sent with display order 0.
    QCoro::Task<Attribute> createAttribute(QString name, std::optional<QString> description);
    // No description keeps (and sends again) the heading's current one.
    QCoro::Task<void> updateAttribute(qint64 id, QString name, std::optional<QString> description);
    // A heading whose values are not loaded has them loaded first, so the new value joins its
    // whole list instead of standing alone in it.
    QCoro::Task<AttributeValue> createAttributeValue(qint64 attributeId, QString label);
    QCoro::Task<void> updateAttributeValue(qint64 attributeId, qint64 valueId, QString label);
    // Drops the value from the heading's entry, when it has one, after the server deleted it.
    QCoro::Task<void> deleteAttributeValue(qint64 attributeId, qint64 valueId);

    // Whether a refused value deletion means products still use the value: its text holds
    // "403" or "in use".
    static bool isInUseRefusal(const QString &failure)
    {
        return failure.contains(QStringLiteral("403")) || failure.contains(QStringLiteral("in use"));
    }

private:
    QCoro::Task<void> fetchValues(qint64 attributeId);

    AttributeService m_service;
    QList<Attribute> m_attributes;
    QHash<qint64, QList<AttributeValue>> m_values;
    bool m_isLoading = false;
};
