#pragma once
// The application-wide broadcast of session and connection events. Subscribers choose events by
// type; each receives an event on a later turn of the event loop, in the order of firing, and
// only events fired after it subscribed. A subscription ends with its context object.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace core {

class EventBus final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EventBus)
public:
    EventBus() = default;

    template <typename Event> void subscribe(QObject *context, std::function<void(const Event &)> handler)
    {
        auto &list = m_subscribers[std::type_index(typeid(Event))];
        list.push_back(Subscriber { QPointer<QObject>(context),
            [handler = std::move(handler)](const void *e) { handler(*static_cast<const Event *>(e)); } });
    }

    template <typename Event> void fire(Event event)
    {
        const auto key = std::type_index(typeid(Event));
        auto it = m_subscribers.find(key);
        if (it == m_subscribers.end())
            return;
        // Snapshot now: a subscriber added after this call must not see this event.
        auto shared = std::make_shared<Event>(std::move(event));
        for (const Subscriber &s : it->second) {
            if (!s.context)
                continue;
            QMetaObject::invokeMethod(
                s.context.data(), [handler = s.handler, shared] { handler(shared.get()); }, Qt::QueuedConnection);
        }
        prune(it->second);
    }

private:
    struct Subscriber
    {
        QPointer<QObject> context;
        std::function<void(const void *)> handler;
    };

    static void prune(std::vector<Subscriber> &list)
    {
        std::erase_if(list, [](const Subscriber &s) { return s.context.isNull(); });
    }

    std::unordered_map<std::type_index, std::vector<Subscriber>> m_subscribers;
};

// The one bus of the process, created at first use.
EventBus &globalEventBus();

} // namespace core
