#include "engine_messenger.h"

#include "core/console_log.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <mutex>
#include <vector>

namespace {
const core::Logger kMessengerLog { QStringLiteral("EngineMessenger") };
} // namespace

// Open while the messenger lives; replies from workers pass it under its lock, so none is posted
// to a messenger that is being destroyed.
struct EngineMessenger::Gate
{
    std::mutex lock;
    EngineMessenger *target = nullptr;
};

// The C interface the application holds, and the messenger it leads to while that lives.
struct EngineMessenger::Link
{
    OrdeloMessenger interface;
    EngineMessenger *messenger = nullptr; // main thread only
};

namespace {

// Every link made in this process. A link outlives its messenger (the application may still hold
// its interface), so each stays here, reachable, until the process ends; the list itself is never
// destroyed, so no exit-time destructor can pull a link from under a late caller.
std::vector<std::unique_ptr<EngineMessenger::Link>> &allLinks()
{
    static auto *links = new std::vector<std::unique_ptr<EngineMessenger::Link>>;
    return *links;
}

} // namespace

EngineMessenger::Link *EngineMessenger::newLink()
{
    // Messengers are made on the main thread only.
    allLinks().push_back(std::make_unique<Link>());
    return allLinks().back().get();
}

EngineMessenger::EngineMessenger(QObject *parent)
    : QObject(parent)
    , m_link(newLink())
    , m_gate(std::make_shared<Gate>())
{
    m_link->interface = OrdeloMessenger { m_link, &EngineMessenger::sendThunk };
    m_link->messenger = this;
    m_gate->target = this;
}

EngineMessenger::~EngineMessenger()
{
    m_link->messenger = nullptr;
    const std::lock_guard guard(m_gate->lock);
    m_gate->target = nullptr;
}

const OrdeloMessenger *EngineMessenger::interface() const
{
    return &m_link->interface;
}

void EngineMessenger::setHandler(const QString &channel, Handler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

bool EngineMessenger::hasHandler(const QString &channel) const
{
    return m_handlers.contains(channel);
}

void EngineMessenger::sendThunk(void *context, const char *channel, const unsigned char *bytes, size_t size,
    OrdeloReplyFn reply, void *replyContext)
{
    EngineMessenger *messenger = static_cast<Link *>(context)->messenger;
    if (!messenger) {
        if (reply)
            reply(replyContext, nullptr, 0);
        return;
    }
    // The host's own copy of the message: the sender's buffer is only valid during this call.
    messenger->send(QString::fromUtf8(channel ? channel : ""),
        QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(bytes ? size : 0)), reply, replyContext);
}

void EngineMessenger::send(const QString &channel, const QByteArray &message, OrdeloReplyFn reply, void *replyContext)
{
    auto pending = std::make_shared<MessengerReply>(m_gate, reply, replyContext);
    const auto handler = m_handlers.constFind(channel);
    if (handler == m_handlers.constEnd()) {
        pending->send({});
        return;
    }
    // A copy: the handler may replace the channel's handler while it runs.
    const Handler run = *handler;
    run(message, std::move(pending));
}

MessengerReply::MessengerReply(std::shared_ptr<EngineMessenger::Gate> gate, OrdeloReplyFn reply, void *replyContext)
    : m_gate(std::move(gate))
    , m_reply(reply)
    , m_replyContext(replyContext)
{
}

bool MessengerReply::send(QByteArray bytes)
{
    if (m_answered.exchange(true)) {
        kMessengerLog.warning(QStringLiteral("A second reply to one message was not sent"));
        return false;
    }
    if (!m_reply)
        return true;
    const std::lock_guard guard(m_gate->lock);
    if (!m_gate->target)
        return true; // the engine has gone: the reply is dropped
    // Always through the main thread's event loop, so that the sender is never called back
    // from inside its own send or from a worker thread. Dropped if the messenger goes first.
    QMetaObject::invokeMethod(
        m_gate->target,
        [gate = m_gate, reply = m_reply, context = m_replyContext, bytes = std::move(bytes)] {
            {
                const std::lock_guard check(gate->lock);
                if (!gate->target)
                    return;
            }
            reply(context, reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()));
        },
        Qt::QueuedConnection);
    return true;
}
