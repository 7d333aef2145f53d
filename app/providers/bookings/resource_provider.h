#pragma once
// The resources a resource screen has loaded (one page of ResourceProvider::kPageSize, active
// and inactive), its loading flag and last failure's text, and the create, change and delete
// that keep the list in step. Not application-wide: each screen makes its own on a
// BookingService of its own. Only the latest load's answer is taken.
#include "core/change_notifier.h"
#include "models/bookings/resource.h"
#include "providers/bookings/held_records.h"
#include "services/bookings/booking_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class ResourceProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResourceProvider)

public:
    // Large enough that every resource of a shop is listed and offered.
    static constexpr int kPageSize = 100;

    explicit ResourceProvider(QObject *parent = nullptr);

    const QList<Resource> &resources() const { return m_held.records; }
    bool isLoading() const { return m_held.loading; }
    const std::optional<QString> &error() const { return m_held.error; }

    // Each sets the failure's text as error and throws it on; a load overtaken by a later one
    // ends without touching the list.
    QCoro::Task<void> fetchResources(
        std::optional<QString> resourceType = std::nullopt, std::optional<QString> search = std::nullopt);
    QCoro::Task<Resource> createResource(ResourceInput input);
    // Never the metadata: that is the resource timer's.
    QCoro::Task<Resource> updateResource(qint64 id, ResourceUpdate update);
    QCoro::Task<void> deleteResource(qint64 id);

private:
    BookingService m_service;
    HeldRecords<Resource> m_held;
};
