#pragma once
// A named method channel to the host program: each call is encoded with MethodCodec, sent through
// the PlatformMessenger and answered once. An error reply is thrown as PlatformException; a
// method or channel that nothing on the host serves is thrown as MissingPluginException. Every call
// has a time limit (its method's, or the channel's default); a call the host leaves unanswered
// that long is thrown as ChannelTimeout, and its late answer is dropped.
#include <QCborValue>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <chrono>
#include <optional>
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
    using Limits = QHash<QString, std::chrono::milliseconds>;
    static constexpr std::chrono::milliseconds kDefaultLimit { 30000 };

    explicit MethodChannel(QString name, Limits limits = {}, std::chrono::milliseconds fallback = kDefaultLimit);

    const QString &name() const { return m_name; }
    std::chrono::milliseconds limitFor(const QString &method) const;

    // Tests that need a host which never answers to give up soon: every channel's limits become
    // this one while it is set.
    static void setLimitForTests(std::optional<std::chrono::milliseconds> limit);

    // The reply's value. Throws PlatformException, MissingPluginException, or std::runtime_error
    // when the reply is not one of the codec's shapes.
    QCoro::Task<QCborValue> invokeMethod(QString method, QCborValue arguments = {}) const;

private:
    static QCoro::Task<QCborValue> call(
        QString channel, QString method, QCborValue arguments, std::chrono::milliseconds limit);

    QString m_name;
    Limits m_limits;
    std::chrono::milliseconds m_fallback;
};

} // namespace core
