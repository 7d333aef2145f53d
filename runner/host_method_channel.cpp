/*
 * Binds one named channel of the messenger to a handler that receives decoded calls, each paired
 * with a MethodResult wrapping its reply. The closure given to the messenger holds the handler
 * itself and not this object.
 */
#include "host_method_channel.h"

HostMethodChannel::HostMethodChannel(EngineMessenger *messenger, QString name)
    : m_messenger(messenger)
    , m_name(std::move(name))
{
}

HostMethodChannel::~HostMethodChannel()
{
    // The QPointer turns null when the messenger is destroyed first.
    if (m_messenger)
        m_messenger->setHandler(m_name, {});
}

void HostMethodChannel::setMethodCallHandler(Handler handler)
{
    if (!m_messenger)
        return;
    if (!handler) {
        m_messenger->setHandler(m_name, {});
        return;
    }
    m_messenger->setHandler(
        m_name, [handler = std::move(handler)](const QByteArray &message, std::shared_ptr<MessengerReply> reply) {
            auto result = std::make_shared<MethodResult>(std::move(reply));
            const std::optional<core::MethodCall> call = core::MethodCodec::decodeCall(message);
            if (!call) {
                result->notImplemented();
                return;
            }
            handler(*call, std::move(result));
        });
}
