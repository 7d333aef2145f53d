#pragma once
// The encoding of method calls between the application and the host, in CBOR: a call is
// [method, arguments], a success [0, value], an error [1, code, message, details] and "not
// implemented" [2]. Byte lists travel as CBOR byte strings. Both deliverables compile this file.
#include <QByteArray>
#include <QCborValue>
#include <QString>
#include <optional>

namespace core {

struct MethodCall
{
    QString method;
    QCborValue arguments; // undefined when the call has none
};

struct MethodReply
{
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QCborValue value; // Success
    QString code; // Error
    QString message; // Error
    QCborValue details; // Error; null unless the handler gives some
};

class MethodCodec final
{
public:
    MethodCodec() = delete;

    static QByteArray encodeCall(const QString &method, const QCborValue &arguments = {});
    // Empty when the bytes are not a call (not CBOR, not a two-entry array, no text method name).
    static std::optional<MethodCall> decodeCall(const QByteArray &bytes);

    static QByteArray encodeSuccess(const QCborValue &value);
    static QByteArray encodeError(const QString &code, const QString &message, const QCborValue &details = nullptr);
    static QByteArray encodeNotImplemented();
    // Empty when the bytes are not one of the three reply shapes.
    static std::optional<MethodReply> decodeReply(const QByteArray &bytes);
};

} // namespace core
