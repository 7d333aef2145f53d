/*
 * Guards a network reply with one timer that is rearmed as the exchange moves from connecting
 * through sending to receiving. Reply signals drive the phase, and the phase decides which limit
 * applies and which kind of time-out is recorded. When the timer fires, the outcome is stored and
 * the reply aborted; a finished reply stops the timer.
 */
#include "services/reply_watch.h"

#include <QNetworkReply>
#include <QSslError>

ReplyWatch::ReplyWatch(QNetworkReply *reply, std::chrono::milliseconds connectLimit,
    std::chrono::milliseconds idleLimit, std::function<void(qint64, qint64)> onSendProgress)
    : QObject(reply)
    , m_reply(reply)
    , m_connectLimit(connectLimit)
    , m_idleLimit(idleLimit)
    , m_onSendProgress(std::move(onSendProgress))
{
    // Single shot, because each sign of progress restarts the timer; it fires only after a full
    // limit without any.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReplyWatch::onTimeout);
    connect(reply, &QNetworkReply::requestSent, this, &ReplyWatch::enterReceiving);
    connect(reply, &QNetworkReply::uploadProgress, this, &ReplyWatch::onUploadProgress);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::onAnswerActivity);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::onAnswerActivity);
    connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::onAnswerActivity);
    // Only recorded for the later reading of the outcome; the errors are not ignored here.
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &) { m_certificateErrors = true; });
    connect(reply, &QNetworkReply::finished, this, [this] {
        // Done is final: signals arriving later can no longer rearm the timer.
        m_phase = Phase::Done;
        m_timer.stop();
    });
    m_timer.start(m_connectLimit);
}

void ReplyWatch::onUploadProgress(qint64 sent, qint64 total)
{
    if (m_onSendProgress)
        m_onSendProgress(sent, total);
    // Nothing sent yet leaves the connect limit running, and a late upload signal must not move
    // Receiving back to Sending.
    if (sent <= 0 || m_phase == Phase::Receiving || m_phase == Phase::Done)
        return;
    // With 1000 bytes to send, 400 sent means Sending and 1000 means Receiving. An unknown total
    // (-1) never matches, so requestSent or the first answer activity ends the phase instead.
    if (total > 0 && sent >= total) {
        enterReceiving();
        return;
    }
    m_phase = Phase::Sending;
    m_timer.start(m_idleLimit);
}

void ReplyWatch::enterReceiving()
{
    if (m_phase == Phase::Done)
        return;
    m_phase = Phase::Receiving;
    m_timer.start(m_idleLimit);
}

void ReplyWatch::onAnswerActivity()
{
    if (m_phase != Phase::Done)
        enterReceiving();
}

void ReplyWatch::onTimeout()
{
    // The kind and limit must be stored before abort(), since the resumed request may read them
    // during that call.
    switch (m_phase) {
    case Phase::Connecting:
        m_timedOut = ApiFailure::Kind::ConnectionTimeout;
        m_timedOutAfter = m_connectLimit;
        break;
    case Phase::Sending:
        m_timedOut = ApiFailure::Kind::SendTimeout;
        m_timedOutAfter = m_idleLimit;
        break;
    case Phase::Receiving:
        m_timedOut = ApiFailure::Kind::ReceiveTimeout;
        m_timedOutAfter = m_idleLimit;
        break;
    case Phase::Done:
        return;
    }
    // Finishes the reply at once; the awaiting request resumes inside this call.
    m_reply->abort();
}

QString ReplyWatch::timeoutMessage(ApiFailure::Kind kind, std::chrono::milliseconds after)
{
    const QString limit = QString::number(after.count()) + QStringLiteral(" ms");
    switch (kind) {
    case ApiFailure::Kind::ConnectionTimeout:
        return QStringLiteral("The request connection took longer than ") + limit
            + QStringLiteral(" and it was aborted");
    case ApiFailure::Kind::SendTimeout:
        return QStringLiteral("Sending the request stalled for longer than ") + limit
            + QStringLiteral(" and it was aborted");
    // Covers ReceiveTimeout and every kind not named above.
    default:
        return QStringLiteral("Receiving data took longer than ") + limit + QStringLiteral(" and it was aborted");
    }
}
