/*
 * Keeps a list of resources in step with the server and tells listeners when the list, the busy
 * flag or the error changes. A fetch takes a ticket from m_latest, and an answer whose ticket has
 * been overtaken is dropped. Creating, updating and deleting wait for the server and then patch
 * the held list instead of fetching it again. A failure is worded into m_error by failWith() and
 * also thrown on to the caller.
 */
#include "providers/resource_provider.h"

#include "services/api_exceptions.h"

#include <QPointer>

ResourceProvider::ResourceProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

void ResourceProvider::failWith(const std::exception_ptr &failure)
{
    m_error = describeFailure(failure);
    notifyListeners();
}

QCoro::Task<void> ResourceProvider::fetchResources(std::optional<QString> resourceType, std::optional<QString> search)
{
    const QPointer<ResourceProvider> alive(this);
    const quint64 ticket = m_latest.begin();
    m_loading = true;
    m_error.reset();
    notifyListeners();
    std::exception_ptr failure;
    try {
        PaginationResponse<Resource> page
            = co_await m_service.getResources(std::nullopt, kPageSize, std::move(resourceType), std::move(search));
        // An overtaken fetch returns quietly and leaves m_loading set, because the newer fetch
        // still running is the one that clears it.
        if (!m_latest.isLatest(ticket))
            co_return;
        m_resources = page.data();
        m_loading = false;
        notifyListeners();
        co_return;
    } catch (...) {
        if (!alive)
            throw;
        failure = std::current_exception();
    }
    // A failure of an overtaken fetch is swallowed too: it neither shows an error nor reaches its
    // caller.
    if (!m_latest.isLatest(ticket))
        co_return;
    m_loading = false;
    failWith(failure);
    std::rethrow_exception(failure);
}

QCoro::Task<Resource> ResourceProvider::createResource(ResourceInput input)
{
    const QPointer<ResourceProvider> alive(this);
    m_error.reset();
    try {
        Resource created = co_await m_service.createResource(std::move(input));
        m_resources.append(created);
        notifyListeners();
        co_return created;
    } catch (...) {
        if (alive)
            failWith(std::current_exception());
        throw;
    }
}

QCoro::Task<Resource> ResourceProvider::updateResource(qint64 id, ResourceUpdate update)
{
    const QPointer<ResourceProvider> alive(this);
    m_error.reset();
    // Whatever metadata the caller put in the update is dropped here, so it is not sent.
    update.metadata.reset();
    try {
        Resource changed = co_await m_service.updateResource(id, std::move(update));
        // An id that is not in the held list changes nothing there, yet listeners are notified and
        // the caller still gets the server's resource.
        for (Resource &resource : m_resources) {
            if (resource.id == id) {
                resource = changed;
                break;
            }
        }
        notifyListeners();
        co_return changed;
    } catch (...) {
        if (alive)
            failWith(std::current_exception());
        throw;
    }
}

QCoro::Task<void> ResourceProvider::deleteResource(qint64 id)
{
    const QPointer<ResourceProvider> alive(this);
    m_error.reset();
    try {
        co_await m_service.deleteResource(id);
        // Removed only after the server has answered, so a failed delete leaves the list as it
        // was.
        m_resources.removeIf([id](const Resource &resource) { return resource.id == id; });
        notifyListeners();
    } catch (...) {
        if (alive)
            failWith(std::current_exception());
        throw;
    }
}
