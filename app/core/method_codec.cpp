/*
 * Writes method calls and their replies as CBOR arrays and reads them back. A call is [method,
 * arguments]; a reply starts with a tag: [0, value], [1, code, message, details] or [2]. The
 * decoders answer nullopt, and do not throw, for anything that differs in length or in the kinds
 * they check.
 */
#include "core/method_codec.h"

#include <QCborArray>

namespace core {

namespace {

// These numbers are what goes over the wire: both ends must agree on them, so a changed value
// breaks replies between them.
enum ReplyTag : int { kSuccessTag = 0, kErrorTag = 1, kNotImplementedTag = 2 };

// The whole input must be one CBOR item: trailing bytes mean the message was not ours.
std::optional<QCborArray> readArray(const QByteArray &bytes)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || error.offset != bytes.size() || !value.isArray())
        return std::nullopt;
    return value.toArray();
}

} // namespace

QByteArray MethodCodec::encodeCall(const QString &method, const QCborValue &arguments)
{
    // Arguments left out still take their place as an undefined item, so the array has the two
    // items decodeCall asks for.
    return QCborValue(QCborArray { method, arguments }).toCbor();
}

std::optional<MethodCall> MethodCodec::decodeCall(const QByteArray &bytes)
{
    const std::optional<QCborArray> array = readArray(bytes);
    if (!array || array->size() != 2 || !array->at(0).isString())
        return std::nullopt;
    return MethodCall { array->at(0).toString(), array->at(1) };
}

QByteArray MethodCodec::encodeSuccess(const QCborValue &value)
{
    return QCborValue(QCborArray { kSuccessTag, value }).toCbor();
}

QByteArray MethodCodec::encodeError(const QString &code, const QString &message, const QCborValue &details)
{
    return QCborValue(QCborArray { kErrorTag, code, message, details }).toCbor();
}

QByteArray MethodCodec::encodeNotImplemented()
{
    return QCborValue(QCborArray { kNotImplementedTag }).toCbor();
}

std::optional<MethodReply> MethodCodec::decodeReply(const QByteArray &bytes)
{
    const std::optional<QCborArray> array = readArray(bytes);
    // The kind check matters: toInteger() answers 0 for a text, which would then pass for the
    // success tag.
    if (!array || array->isEmpty() || !array->at(0).isInteger())
        return std::nullopt;
    MethodReply reply;
    switch (array->at(0).toInteger()) {
    case kSuccessTag:
        if (array->size() != 2)
            return std::nullopt;
        reply.kind = MethodReply::Kind::Success;
        reply.value = array->at(1);
        return reply;
    case kErrorTag:
        // Code and message must be texts; details may be of any kind, null included, but their
        // place must be there.
        if (array->size() != 4 || !array->at(1).isString() || !array->at(2).isString())
            return std::nullopt;
        reply.kind = MethodReply::Kind::Error;
        reply.code = array->at(1).toString();
        reply.message = array->at(2).toString();
        reply.details = array->at(3);
        return reply;
    case kNotImplementedTag:
        if (array->size() != 1)
            return std::nullopt;
        reply.kind = MethodReply::Kind::NotImplemented;
        return reply;
    default:
        return std::nullopt;
    }
}

} // namespace core
