// The printer channel's codec, both sides: any bytes the other side sends decode into a call or a
// reply or are refused, and whatever decodes is encoded back to the same message. Any CBOR value
// carried as a call's arguments, a success's value or an error's details comes back unchanged.
#include "fuzz_support.h"

#include "core/method_codec.h"

#include <QCborValue>

ORDELO_FUZZ_INIT

namespace {

using core::MethodCodec;
using core::MethodReply;

bool sameValue(const QCborValue &a, const QCborValue &b)
{
    return a.toCbor() == b.toCbor();
}

void checkCall(const QString &method, const QCborValue &arguments)
{
    const std::optional<core::MethodCall> back = MethodCodec::decodeCall(MethodCodec::encodeCall(method, arguments));
    fuzz::check(back.has_value(), "an encoded call decodes");
    fuzz::check(back->method == method, "a call keeps its method name", method);
    fuzz::check(sameValue(back->arguments, arguments), "a call keeps its arguments");
}

void checkReply(const MethodReply &reply)
{
    QByteArray bytes;
    switch (reply.kind) {
    case MethodReply::Kind::Success:
        bytes = MethodCodec::encodeSuccess(reply.value);
        break;
    case MethodReply::Kind::Error:
        bytes = MethodCodec::encodeError(reply.code, reply.message, reply.details);
        break;
    case MethodReply::Kind::NotImplemented:
        bytes = MethodCodec::encodeNotImplemented();
        break;
    }
    const std::optional<MethodReply> back = MethodCodec::decodeReply(bytes);
    fuzz::check(back.has_value(), "an encoded reply decodes");
    fuzz::check(back->kind == reply.kind, "a reply keeps its kind");
    fuzz::check(sameValue(back->value, reply.value), "a success keeps its value");
    fuzz::check(back->code == reply.code && back->message == reply.message, "an error keeps its code and message");
    fuzz::check(sameValue(back->details, reply.details), "an error keeps its details");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);

    // What the host receives from the application, and the other way round.
    if (const std::optional<core::MethodCall> call = MethodCodec::decodeCall(bytes))
        checkCall(call->method, call->arguments);
    if (const std::optional<MethodReply> reply = MethodCodec::decodeReply(bytes))
        checkReply(*reply);

    // The bytes as one CBOR value, carried in each shape.
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError)
        return 0;
    // Decoding what Qt wrote gives what it wrote: the codec compares values by their encoding.
    const QCborValue again = QCborValue::fromCbor(value.toCbor());
    if (!sameValue(again, value))
        return 0; // a value Qt itself does not keep (not the codec's to hold)
    const QString text = value.isString() ? value.toString() : QStringLiteral("print");
    checkCall(text, value);
    MethodReply success;
    success.kind = MethodReply::Kind::Success;
    success.value = value;
    checkReply(success);
    MethodReply failure;
    failure.kind = MethodReply::Kind::Error;
    failure.code = text;
    failure.message = text;
    failure.details = value;
    checkReply(failure);
    return 0;
}
