/*
 * Carries a method call to the host and turns its reply into a value or an exception. invokeMethod
 * chooses the time limit and hands over to the static coroutine `call`, which encodes, sends,
 * waits and decodes. The channel's own fields are read only before that hand-over; the test limit
 * is shared by all channels.
 */
#include "core/method_channel.h"

#include "core/method_codec.h"
#include "core/platform_messenger.h"

namespace core {

namespace {

// A static inside a function, so it is built on first use, whatever the order in which other
// statics are set up.
std::optional<std::chrono::milliseconds> &testLimit()
{
    static std::optional<std::chrono::milliseconds> limit;
    return limit;
}

std::string platformText(const QString &code, const QString &message, const QCborValue &details)
{
    QString text = QStringLiteral("PlatformException(") + code + QStringLiteral(", ") + message;
    // Absent details are written as null: code "busy" and message "later" give
    // "PlatformException(busy, later, null)".
    text += details.isNull() || details.isUndefined() ? QStringLiteral(", null)")
                                                      : QStringLiteral(", ") + details.toDiagnosticNotation() + u')';
    return text.toStdString();
}

} // namespace

// The base is built before the members, so platformText reads the three arguments before they are
// moved away.
PlatformException::PlatformException(QString code, QString message, QCborValue details)
    : std::runtime_error(platformText(code, message, details))
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_details(std::move(details))
{
}

MissingPluginException::MissingPluginException(const QString &method, const QString &channel)
    : std::runtime_error(QString(QStringLiteral("MissingPluginException(No implementation found for method ") + method
        + QStringLiteral(" on channel ") + channel + u')')
                             .toStdString())
{
}

MethodChannel::MethodChannel(QString name, Limits limits, std::chrono::milliseconds fallback)
    : m_name(std::move(name))
    , m_limits(std::move(limits))
    , m_fallback(fallback)
{
}

void MethodChannel::setLimitForTests(std::optional<std::chrono::milliseconds> limit)
{
    testLimit() = limit;
}

std::chrono::milliseconds MethodChannel::limitFor(const QString &method) const
{
    // The test limit wins even over a limit set for this very method.
    if (testLimit())
        return *testLimit();
    return m_limits.value(method, m_fallback);
}

// Not a coroutine itself: the limit is looked up here and now, while `method` still holds its
// text, and before the move below.
QCoro::Task<QCborValue> MethodChannel::invokeMethod(QString method, QCborValue arguments) const
{
    // The name is copied before the first wait: the channel object may go while the call runs.
    const std::chrono::milliseconds limit = limitFor(method);
    return call(m_name, std::move(method), std::move(arguments), limit);
}

QCoro::Task<QCborValue> MethodChannel::call(
    QString channel, QString method, QCborValue arguments, std::chrono::milliseconds limit)
{
    const QByteArray message = MethodCodec::encodeCall(method, arguments);
    const std::optional<QByteArray> bytes = co_await PlatformMessenger::send(channel, message, limit);
    // No bytes at all means nobody took the message; it ends in the same exception as an explicit
    // NotImplemented reply.
    if (!bytes)
        throw MissingPluginException(method, channel);
    const std::optional<MethodReply> reply = MethodCodec::decodeReply(*bytes);
    // Bytes came but fit none of the reply shapes, so this is kept apart from an error the host
    // reported.
    if (!reply)
        throw std::runtime_error(
            QString(QStringLiteral("Malformed reply to ") + method + QStringLiteral(" on ") + channel).toStdString());
    switch (reply->kind) {
    case MethodReply::Kind::Success:
        co_return reply->value;
    case MethodReply::Kind::Error:
        throw PlatformException(reply->code, reply->message, reply->details);
    case MethodReply::Kind::NotImplemented:
        break;
    }
    throw MissingPluginException(method, channel);
}

} // namespace core
