#pragma once
// What the resource list decides: the type filter and the search text it loads with, the labels
// of a resource's type, and the switch and delete with the messages they end with. Owns the
// list's own ResourceProvider (not shared with the form it opens). Owned by its screen.
#include "core/change_notifier.h"
#include "providers/bookings/resource_provider.h"
#include "providers/shared/outcome.h"

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <optional>

class ResourceListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResourceListState)

public:
    enum class Face { loading, failed, empty, rows };

    explicit ResourceListState(QObject *parent = nullptr);

    ResourceProvider &resources() { return m_resources; }
    const ResourceProvider &resources() const { return m_resources; }
    Face face() const;
    const std::optional<QString> &typeFilter() const { return m_type; }
    const QString &search() const { return m_search; }

    QCoro::Task<void> load();
    // Each loads again.
    QCoro::Task<void> setSearch(QString text);
    // The chip of `type` pressed: chosen, or cleared when it was the chosen one; none clears.
    QCoro::Task<void> pressType(std::optional<QString> type);

    // The list loads again after a switch (the screen, once it told the outcome).
    QCoro::Task<Outcome> toggleActive(Resource resource);
    QCoro::Task<Outcome> deleteResource(Resource resource);
    static QString deleteQuestion(const Resource &resource);

    // "พนักงาน", "ห้อง", "อุปกรณ์", any other type as it is.
    static QString typeLabel(const QString &type);
    // A colour text read as the list and the form read it: its first "#" stands for "0xff", the
    // rest is a decimal number or a hexadecimal one after "0x", its low 32 bits alpha, red,
    // green and blue. None when it does not read.
    static std::optional<QRgb> parsedColor(const QString &text);
    // The Material icon of a type.
    static QString typeIcon(const QString &type);

private:
    ResourceProvider m_resources;
    std::optional<QString> m_type;
    QString m_search;
};
