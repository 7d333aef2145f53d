/*
 * Sends attribute requests through the service and mirrors each successful answer into two
 * members: a list of attributes and a hash of value lists keyed by attribute id. The usual path is
 * to take a guard on the object, await the request, keep any exception, check the guard, notify
 * and only then rethrow. The guard matters because the object can be destroyed while a coroutine
 * is suspended, after which no member may be touched. An entry in the hash, even an empty one,
 * marks values as loaded; updating a value requires that entry, while creating one fetches it
 * first.
 */
#include "providers/product_groups/attribute_provider.h"

#include "core/clock.h"
#include "core/coro.h"
#include "providers/shared/holder_request.h"
#include "services/api/api_exceptions.h"

AttributeProvider::AttributeProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

AttributeProvider::~AttributeProvider() = default;

QCoro::Task<void> AttributeProvider::loadAttributes()
{
    auto alive = core::aliveGuard(this);
    m_isLoading = true;
    notifyListeners();
    // The exception is kept instead of leaving the handler at once, so the loading flag is cleared
    // and listeners are told before the caller sees the failure.
    std::exception_ptr failure;
    try {
        QList<Attribute> loaded = co_await m_service.getAttributes();
        if (!alive)
            co_return;
        m_attributes = std::move(loaded);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    m_isLoading = false;
    notifyListeners();
    if (failure)
        std::rethrow_exception(failure);
}

// Shared by loadAttributeValues and createAttributeValue, which do the notifying and the catching.
// It returns normally when the object is gone, so a caller must check its own guard afterwards.
QCoro::Task<void> AttributeProvider::fetchValues(qint64 attributeId)
{
    auto alive = core::aliveGuard(this);
    QList<AttributeValue> values = co_await m_service.getAttributeValues(attributeId);
    if (!alive)
        co_return;
    // A load that overlapped another (or a creation) keeps the entry that came first.
    if (!m_values.contains(attributeId))
        m_values.insert(attributeId, std::move(values));
}

QCoro::Task<void> AttributeProvider::loadAttributeValues(qint64 attributeId)
{
    if (hasLoadedValues(attributeId))
        co_return;
    auto alive = core::aliveGuard(this);
    std::exception_ptr failure;
    try {
        co_await fetchValues(attributeId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    notifyListeners();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<Attribute> AttributeProvider::createAttribute(QString name, std::optional<QString> description)
{
    Attribute draft;
    draft.name = std::move(name);
    draft.description = std::move(description);
    // The clock is read once, so both times of a new attribute are identical.
    draft.createdAt = core::Clock::now();
    draft.updatedAt = draft.createdAt;
    // An empty answer is treated as this object having been destroyed during the request, so the
    // list is touched only past the check below.
    const std::optional<Attribute> stored = co_await holder::answerOf(this, m_service.createAttribute(draft));
    if (!stored)
        throw AppError(QStringLiteral("AttributeProvider is gone"));
    m_attributes.append(*stored);
    notifyListeners();
    co_return Attribute(*stored);
}

QCoro::Task<void> AttributeProvider::updateAttribute(qint64 id, QString name, std::optional<QString> description)
{
    auto alive = core::aliveGuard(this);
    std::exception_ptr failure;
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_attributes.size() && at < 0; ++i)
        if (m_attributes.at(i).id == id)
            at = i;
    try {
        // Thrown inside the try so that a missing id takes the same notify-then-rethrow path as a
        // failed request.
        if (at < 0)
            throw AppError(QStringLiteral("Attribute not found"));
        const Attribute changed = m_attributes.at(at).copyWith(std::move(name), std::move(description));
        Attribute stored = co_await m_service.updateAttribute(id, changed);
        if (!alive)
            co_return;
        // The position was found before the request; the answer is written there.
        if (at < m_attributes.size())
            m_attributes[at] = std::move(stored);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    notifyListeners();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<AttributeValue> AttributeProvider::createAttributeValue(qint64 attributeId, QString label)
{
    auto alive = core::aliveGuard(this);
    AttributeValue draft;
    draft.attributeId = attributeId;
    draft.value = std::move(label);
    draft.createdAt = core::Clock::now();
    draft.updatedAt = draft.createdAt;
    std::optional<AttributeValue> stored;
    std::exception_ptr failure;
    try {
        if (!hasLoadedValues(attributeId))
            co_await fetchValues(attributeId);
        // fetchValues returns quietly when the object is gone; without this check the next request
        // would use a destroyed service.
        if (!alive)
            throw AppError(QStringLiteral("AttributeProvider is gone"));
        stored = co_await m_service.createAttributeValue(attributeId, draft);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        throw AppError(QStringLiteral("AttributeProvider is gone"));
    // With no failure, stored has been filled and the entry exists, so both accesses below are
    // valid.
    if (!failure)
        m_values[attributeId].append(*stored);
    notifyListeners();
    if (failure)
        std::rethrow_exception(failure);
    co_return AttributeValue(*stored);
}

QCoro::Task<void> AttributeProvider::updateAttributeValue(qint64 attributeId, qint64 valueId, QString label)
{
    auto alive = core::aliveGuard(this);
    std::exception_ptr failure;
    try {
        if (!hasLoadedValues(attributeId))
            throw AppError(QStringLiteral("Values not loaded"));
        // This reference may be used only up to the await: another coroutine can insert into the
        // hash meanwhile and move its entries. Hence the changed value is a copy and the entry is
        // looked up again afterwards.
        const QList<AttributeValue> &entry = m_values[attributeId];
        qsizetype at = -1;
        for (qsizetype i = 0; i < entry.size() && at < 0; ++i)
            if (entry.at(i).id == valueId)
                at = i;
        if (at < 0)
            throw AppError(QStringLiteral("Value not found"));
        const AttributeValue changed = entry.at(at).copyWith(std::move(label));
        AttributeValue stored = co_await m_service.updateAttributeValue(attributeId, valueId, changed);
        if (!alive)
            co_return;
        QList<AttributeValue> &now = m_values[attributeId];
        if (at < now.size())
            now[at] = std::move(stored);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    notifyListeners();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> AttributeProvider::deleteAttributeValue(qint64 attributeId, qint64 valueId)
{
    auto alive = core::aliveGuard(this);
    std::exception_ptr failure;
    try {
        co_await m_service.deleteAttributeValue(attributeId, valueId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        notifyListeners();
        std::rethrow_exception(failure);
    }
    // Looked up with find because operator[] would insert an empty entry, and the attribute would
    // then count as loaded.
    const auto entry = m_values.find(attributeId);
    if (entry == m_values.end())
        co_return;
    entry->removeIf([valueId](const AttributeValue &value) { return value.id == valueId; });
    notifyListeners();
}
