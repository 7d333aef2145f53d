/*
 * Runs the requests for resources through the heldrecords helpers, which work on m_held, and
 * brings the held list in line after a create, change or delete. The list is edited after the
 * awaited request has returned, so a request that throws leaves the records as they were.
 */
#include "providers/bookings/resource_provider.h"

ResourceProvider::ResourceProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QCoro::Task<void> ResourceProvider::fetchResources(std::optional<QString> resourceType, std::optional<QString> search)
{
    return heldrecords::load(
        this, &m_held, m_service.getResources(std::nullopt, kPageSize, std::move(resourceType), std::move(search)));
}

QCoro::Task<Resource> ResourceProvider::createResource(ResourceInput input)
{
    Resource created = co_await heldrecords::change(this, &m_held, m_service.createResource(std::move(input)));
    // Added at the end, whatever filter or search the list was loaded with.
    m_held.records.append(created);
    notifyListeners();
    co_return created;
}

QCoro::Task<Resource> ResourceProvider::updateResource(qint64 id, ResourceUpdate update)
{
    // Dropped even when the caller filled it in, so an edit cannot overwrite the status and start
    // time kept there.
    update.metadata.reset();
    Resource changed = co_await heldrecords::change(this, &m_held, m_service.updateResource(id, std::move(update)));
    heldrecords::replace(&m_held, id, changed);
    notifyListeners();
    co_return changed;
}

QCoro::Task<void> ResourceProvider::deleteResource(qint64 id)
{
    co_await heldrecords::change(this, &m_held, m_service.deleteResource(id));
    m_held.records.removeIf([id](const Resource &resource) { return resource.id == id; });
    notifyListeners();
}
