#pragma once
// A named method channel to the host program: each call is encoded with MethodCodec, sent through
// the PlatformMessenger and answered once. An error reply is thrown as PlatformException; a
// method or channel that nothing on the host serves is thrown as MissingPluginException.
#include <QCborValue>
#include <QCoroTask>
#include <QString>
#include <stdexcept>

namespace core {

class PlatformException final : public std::runtime_error
{
public:
    PlatformException(QString code, QString message, QCborValue details = nullptr);

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const QCborValue &details() const { return m_details; }

private:
    QString m_code;
    QString m_message;
    QCborValue m_details;
};

class MissingPluginException final : public std::runtime_error
{
public:
    MissingPluginException(const QString &method, const QString &channel);
};

class MethodChannel final
{
public:
    explicit MethodChannel(QString name);

    const QString &name() const { return m_name; }

    // The reply's value. Throws PlatformException, MissingPluginException, or std::runtime_error
    // when the reply is not one of the codec's shapes.
    QCoro::Task<QCborValue> invokeMethod(QString method, QCborValue arguments = {}) const;

private:
    static QCoro::Task<QCborValue> call(QString channel, QString method, QCborValue arguments);

    QString m_name;
};

} // namespace core
