#pragma once
// The two application-wide events the REST client announces on core::globalEventBus(): the
// server no longer accepts the session, and the server cannot be reached while logged in.
#include <QDateTime>
#include <QString>

// The session ended by a 401 answer to a request that carried a token.
struct TokenExpiredEvent final
{
    QString reason;
    QDateTime time; // local time at which the event was made

    QString toString() const
    {
        return QStringLiteral("TokenExpiredEvent(reason: ") + reason + QStringLiteral(", time: ")
            + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(")");
    }
};

// A request failed to reach the server while a user was logged in.
struct ConnectionErrorEvent final
{
    QString message; // the Thai text to show
};
