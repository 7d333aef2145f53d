#pragma once
// Named method calls from this window to another top-level window of the program (the customer
// display opens as window 1). The host's multi-window facility installs the delivery; until it
// does, or when the target is not open, a call fails with code "-1" and "target window not found"
// and is remembered, so the settings page and the tests can see what would have been sent.
#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

namespace core {

// A call that the other window could not take: the facility's code and message.
class WindowMessageError final : public std::runtime_error
{
public:
    WindowMessageError(QString code, QString message);

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }

private:
    QString m_code;
    QString m_message;
};

class WindowMessenger final
{
public:
    WindowMessenger() = delete;

    static inline const QString kNotFoundCode = QStringLiteral("-1");
    static inline const QString kNotFoundMessage = QStringLiteral("target window not found");

    struct Message
    {
        int windowId = 0;
        QString method;
        QString jsonArgs;
        bool delivered = false;

        friend bool operator==(const Message &, const Message &) = default;
    };

    // Delivers a call to the window with that id; throws WindowMessageError when it fails.
    using Delivery = std::function<void(int windowId, const QString &method, const QString &jsonArgs)>;

    // Calls `method` on window `windowId`. Without a delivery the call is remembered and fails as
    // "target window not found"; a delivery's own WindowMessageError passes through.
    static void send(int windowId, const QString &method, const QString &jsonArgs = QString());

    // The host installs its facility here (an empty function removes it).
    static void setDelivery(Delivery delivery);
    static bool hasDelivery();

    // The latest calls, oldest first (at most kRemembered), whether or not they arrived.
    static constexpr int kRemembered = 50;
    static QList<Message> sentMessages();
    static void clearSentMessages();
};

} // namespace core
