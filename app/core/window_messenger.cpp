/*
 * Passes calls for other windows to one installed delivery function and logs how each went. send()
 * copies the function out of the shared state, calls it, and records the call before it returns or
 * throws. A single mutex guards both the delivery and the log.
 */
#include "core/window_messenger.h"

#include <QMutex>
#include <QMutexLocker>

namespace core {

namespace {

struct MessengerState
{
    QMutex mutex;
    WindowMessenger::Delivery delivery;
    QList<WindowMessenger::Message> sent;
};

MessengerState &messengerState()
{
    static MessengerState s;
    return s;
}

void remember(WindowMessenger::Message message)
{
    MessengerState &s = messengerState();
    QMutexLocker lock(&s.mutex);
    s.sent.append(std::move(message));
    // With the limit at 50, a 51st entry pushes out the oldest.
    while (s.sent.size() > WindowMessenger::kRemembered)
        s.sent.removeFirst();
}

} // namespace

// The base text is built before the moves empty the arguments: code "-1" gives
// "PlatformException(-1, target window not found)".
WindowMessageError::WindowMessageError(QString code, QString message)
    : std::runtime_error(
        QString(QStringLiteral("PlatformException(") + code + QStringLiteral(", ") + message + QStringLiteral(")"))
            .toStdString())
    , m_code(std::move(code))
    , m_message(std::move(message))
{
}

void WindowMessenger::send(int windowId, const QString &method, const QString &jsonArgs)
{
    Delivery delivery;
    {
        MessengerState &s = messengerState();
        QMutexLocker lock(&s.mutex);
        // Copied so that the lock is released before the call: QMutex is not recursive, so a
        // delivery that used this class would otherwise deadlock.
        delivery = s.delivery;
    }
    Message message { windowId, method, jsonArgs, false };
    if (!delivery) {
        remember(message);
        throw WindowMessageError(kNotFoundCode, kNotFoundMessage);
    }
    try {
        delivery(windowId, method, jsonArgs);
    } catch (...) {
        // Logged as undelivered, then the same exception goes on to the caller.
        remember(message);
        throw;
    }
    message.delivered = true;
    remember(message);
}

void WindowMessenger::setDelivery(Delivery delivery)
{
    MessengerState &s = messengerState();
    QMutexLocker lock(&s.mutex);
    s.delivery = std::move(delivery);
}

bool WindowMessenger::hasDelivery()
{
    MessengerState &s = messengerState();
    QMutexLocker lock(&s.mutex);
    return static_cast<bool>(s.delivery);
}

QList<WindowMessenger::Message> WindowMessenger::sentMessages()
{
    MessengerState &s = messengerState();
    QMutexLocker lock(&s.mutex);
    return s.sent;
}

void WindowMessenger::clearSentMessages()
{
    MessengerState &s = messengerState();
    QMutexLocker lock(&s.mutex);
    s.sent.clear();
}

} // namespace core
