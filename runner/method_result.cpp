/*
 * Encodes each outcome and passes the bytes to the shared reply. The bool from send is ignored, so
 * a second answer is dropped without notice.
 */
#include "method_result.h"

#include "core/method_codec.h"

MethodResult::MethodResult(std::shared_ptr<MessengerReply> reply)
    : m_reply(std::move(reply))
{
}

void MethodResult::success(const QCborValue &value)
{
    m_reply->send(core::MethodCodec::encodeSuccess(value));
}

void MethodResult::error(const QString &code, const QString &message)
{
    m_reply->send(core::MethodCodec::encodeError(code, message, QCborValue(nullptr)));
}

void MethodResult::notImplemented()
{
    m_reply->send(core::MethodCodec::encodeNotImplemented());
}
