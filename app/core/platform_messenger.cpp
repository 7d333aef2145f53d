/*
 * Sends encoded messages through the host's messenger and turns its C-style reply callback into
 * something a coroutine can await. The sender's frame owns the waiter, while the host holds a heap
 * slot with only a guarded pointer to it. The callback fills in the waiter if it still exists,
 * then wakes the sender.
 */
#include "core/platform_messenger.h"

#include "app_entry.h"

#include <QCoroSignal>
#include <QObject>
#include <QPointer>
#include <memory>

namespace core {

namespace {

const OrdeloMessenger *g_messenger = nullptr;

// Where one reply lands. The host calls back once, on the main thread; the slot it is given only
// points here, so a reply for a waiter that has gone is dropped.
class PendingReply final : public QObject
{
    Q_OBJECT

public:
    bool answered = false;
    std::optional<QByteArray> bytes;

Q_SIGNALS:
    void arrived();
};

struct ReplySlot
{
    QPointer<PendingReply> pending;
};

void deliverReply(void *context, const unsigned char *bytes, size_t size)
{
    // Takes the slot back from the host, so it is freed on each path out; a second call with the
    // same context would read freed memory.
    std::unique_ptr<ReplySlot> slot(static_cast<ReplySlot *>(context));
    PendingReply *pending = slot->pending.data();
    if (!pending || pending->answered)
        return;
    pending->answered = true;
    // An empty reply leaves the bytes unset, which the sender returns as no answer.
    if (size > 0)
        pending->bytes = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
    Q_EMIT pending->arrived();
}

} // namespace

void PlatformMessenger::install(const OrdeloMessenger *messenger)
{
    g_messenger = messenger;
}

bool PlatformMessenger::isInstalled()
{
    return g_messenger != nullptr;
}

QCoro::Task<std::optional<QByteArray>> PlatformMessenger::send(
    QString channel, QByteArray message, std::chrono::milliseconds limit)
{
    const OrdeloMessenger *messenger = g_messenger;
    if (!messenger)
        co_return std::nullopt;
    auto pending = std::make_unique<PendingReply>();
    const QByteArray channelName = channel.toUtf8();
    messenger->send(messenger->context, channelName.constData(),
        reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()), &deliverReply,
        new ReplySlot { pending.get() });
    // The host may reply inside the send call itself; waiting then would miss the signal and run
    // into the time limit.
    if (!pending->answered)
        co_await qCoro(pending.get(), &PendingReply::arrived, limit);
    if (!pending->answered)
        throw ChannelTimeout(QString(QStringLiteral("No answer on ") + channel + QStringLiteral(" within ")
            + QString::number(limit.count()) + QStringLiteral(" ms"))
                                 .toStdString());
    co_return pending->bytes;
}

} // namespace core

#include "platform_messenger.moc"
