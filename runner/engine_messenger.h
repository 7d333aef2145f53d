#pragma once
// The engine's messenger on the host's side: the application sends encoded messages on named
// channels through the C interface of app_entry.h, and the handler set for a channel answers
// each one once. Lives on the main thread; replies may be given from any thread and reach the
// application on the main thread. A reply given after the messenger has gone is dropped.
#include "app_entry.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class MessengerReply;

class EngineMessenger final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineMessenger)

public:
    using Handler = std::function<void(const QByteArray &message, std::shared_ptr<MessengerReply> reply)>;

    explicit EngineMessenger(QObject *parent = nullptr);
    ~EngineMessenger() override;

    // Sets the handler of a channel; an empty handler removes it. A channel without a handler
    // answers with no bytes.
    void setHandler(const QString &channel, Handler handler);
    bool hasHandler(const QString &channel) const;

    // What the application is handed at its entry point. It stays valid after the messenger has
    // gone (the application may still hold it): messages sent then get no answer but "nothing
    // serves this channel".
    const OrdeloMessenger *interface() const;

    // A message from the application (interface() leads here): handed to its channel's handler.
    void send(const QString &channel, const QByteArray &message, OrdeloReplyFn reply, void *replyContext);

    struct Gate;
    struct Link;

private:
    static Link *newLink();
    static void sendThunk(void *context, const char *channel, const unsigned char *bytes, size_t size,
        OrdeloReplyFn reply, void *replyContext);

    Link *m_link; // kept for the life of the process, see interface()
    QHash<QString, Handler> m_handlers;
    std::shared_ptr<Gate> m_gate;
};

// One reply owed to the sender of a message; whichever thread answers, the bytes reach the
// sender once, on the main thread, while the messenger lives.
class MessengerReply final
{
    Q_DISABLE_COPY_MOVE(MessengerReply)

public:
    MessengerReply(std::shared_ptr<EngineMessenger::Gate> gate, OrdeloReplyFn reply, void *replyContext);

    // False when this reply was already given (the second answer is not sent).
    bool send(QByteArray bytes);
    bool isAnswered() const { return m_answered.load(); }

private:
    std::shared_ptr<EngineMessenger::Gate> m_gate;
    OrdeloReplyFn m_reply;
    void *m_replyContext;
    std::atomic_bool m_answered { false };
};
