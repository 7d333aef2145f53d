/*
 * Drives one reply through its phases from Qt's signals, with m_timer measuring silence in the
 * current phase and m_deadline the whole request. The answer's bytes go either into m_body or,
 * once onMetaData has made a pump, through feedPump into the stream. Every limit ends in abort(),
 * which finishes the reply and resumes the awaiting request before it returns, so the outcome
 * fields must be set first. After the finish, takeBody collects what the reply still holds.
 */
#include "services/api/reply_watch.h"

#include "core/json_list_stream.h"
#include "services/api/answer_stream.h"

#include <QNetworkReply>
#include <QSslError>
#include <utility>

ReplyWatch::ReplyWatch(QNetworkReply *reply, ReplyLimits limits, std::function<void(qint64, qint64)> onSendProgress)
    : QObject(reply)
    , m_reply(reply)
    , m_limits(limits)
    , m_onSendProgress(std::move(onSendProgress))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReplyWatch::onTimeout);
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &ReplyWatch::onDeadline);

    // A request waits in the manager's queue while its connections are busy: the connect limit
    // starts with an attempt to connect, or with the first sign of a connection made or reused.
    connect(reply, &QNetworkReply::socketStartedConnecting, this, &ReplyWatch::onConnecting);
    connect(reply, &QNetworkReply::encrypted, this, &ReplyWatch::onEncrypted);
    connect(reply, &QNetworkReply::requestSent, this, &ReplyWatch::enterReceiving);
    connect(reply, &QNetworkReply::uploadProgress, this, &ReplyWatch::onUploadProgress);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::onMetaData);
    // Without a bound Qt would keep reading from the network however slowly the body is taken, and
    // feedPump could not hold the server back.
    reply->setReadBufferSize(kReadBufferBytes);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::onReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::onDownloadProgress);
    // Only noted here for sawCertificateErrors; the errors are not ignored, so Qt's own handling
    // of them stands.
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &) { m_certificateErrors = true; });
    // m_resume is not stopped here, so bytes still buffered can go on reaching the pump after the
    // finish, until takeBody takes the rest.
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_phase = Phase::Done;
        m_timer.stop();
        m_deadline.stop();
    });
    m_resume.setInterval(5);
    connect(&m_resume, &QTimer::timeout, this, &ReplyWatch::feedPump);
    m_started.start();
    if (m_limits.deadline) {
        m_allowed = *m_limits.deadline;
        m_deadline.start(*m_limits.deadline);
    }
}

// Defined here because the header only declares StreamPump, and destroying m_pump needs the
// complete type.
ReplyWatch::~ReplyWatch() = default;

std::exception_ptr ReplyWatch::streamFailure() const
{
    return m_pump ? m_pump->failure() : nullptr;
}

// A further connection attempt restarts the connect limit, but one signalled after sending began
// must not move the phase back.
void ReplyWatch::onConnecting()
{
    if (m_phase != Phase::Queued && m_phase != Phase::Connecting)
        return;
    m_phase = Phase::Connecting;
    m_timer.start(m_limits.connect);
}

void ReplyWatch::onEncrypted()
{
    if (m_phase != Phase::Queued && m_phase != Phase::Connecting)
        return;
    m_phase = Phase::Sending;
    m_timer.start(m_limits.idle);
}

void ReplyWatch::onUploadProgress(qint64 sent, qint64 total)
{
    if (m_onSendProgress)
        m_onSendProgress(sent, total);
    // A report of nothing sent does not show that the connection is up, and one that comes late
    // must not undo Receiving or Done.
    if (sent <= 0 || m_phase == Phase::Receiving || m_phase == Phase::Done)
        return;
    // With 500 of 500 bytes sent the wait for the answer begins. An unknown total never matches
    // here, so requestSent or the answer itself makes that change.
    if (total > 0 && sent >= total) {
        enterReceiving();
        return;
    }
    m_phase = Phase::Sending;
    m_timer.start(m_limits.idle);
}

// Called at each sign of the answer, so each one restarts the idle limit. It may be reached
// straight from Queued, but never leaves Done, which keeps the timer stopped after the finish.
void ReplyWatch::enterReceiving()
{
    if (m_phase == Phase::Done)
        return;
    m_phase = Phase::Receiving;
    m_timer.start(m_limits.idle);
}

void ReplyWatch::onMetaData()
{
    enterReceiving();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray type = m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray().toLower();
    // An error answer or another content type is collected in m_body under the size limit, even
    // when the caller asked for a stream.
    if (m_limits.stream && !m_pump && status >= 200 && status < 300 && type.contains("json")) {
        m_pump = std::make_unique<StreamPump>(m_limits.stream);
        return; // no limit on the whole: the stream bounds each record and their count
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_limits.maxBodyBytes)
        refuseTooLarge(); // refused before the body arrives
    else if (length.isValid() && length.toLongLong() > m_body.capacity())
        m_body.reserve(qsizetype(length.toLongLong())); // one block, not a copy at each doubling
}

void ReplyWatch::onDownloadProgress(qint64 received, qint64 total)
{
    enterReceiving();
    if (m_pump)
        return;
    // The total is -1 while the size is unknown, so then only the received count can exceed the
    // limit.
    if (received > m_limits.maxBodyBytes || total > m_limits.maxBodyBytes)
        refuseTooLarge();
}

void ReplyWatch::onReadyRead()
{
    enterReceiving();
    if (m_answerTooLarge || m_phase == Phase::Done)
        return;
    if (m_pump) {
        feedPump();
        return;
    }
    appendAvailable();
    if (m_body.size() > m_limits.maxBodyBytes) {
        // Memory is released before the refusal, because the awaiting request already runs inside
        // abort().
        m_body.clear();
        m_body.squeeze();
        refuseTooLarge();
    }
}

void ReplyWatch::appendAvailable()
{
    // Read straight into the body's block: readAll() would build each arrival in a buffer of its
    // own grown step by step, copying megabytes on the UI thread when a large answer comes fast.
    const qint64 available = m_reply->bytesAvailable();
    if (available <= 0) {
        m_body.append(m_reply->readAll()); // a reply that cannot tell what it holds
        return;
    }
    const qsizetype at = m_body.size();
    m_body.resize(at + qsizetype(available));
    const qint64 got = m_reply->read(m_body.data() + at, available);
    // read() may give less than announced, or -1 on error. With 1000 bytes held and 500 announced,
    // a read of 300 leaves 1300, and an error leaves 1000.
    m_body.resize(at + qsizetype(std::max<qint64>(got, 0)));
}

void ReplyWatch::feedPump()
{
    if (m_pump->failure()) {
        m_resume.stop();
        if (m_phase != Phase::Done)
            m_reply->abort(); // the awaiting request resumes inside this call, and finds the failure
        return;
    }
    constexpr qint64 kChunkBytes = 1024 * 1024;
    bool fed = false;
    // Room is checked before each chunk, so one push can overshoot the pump's bound by at most 1
    // MiB.
    while (m_reply->bytesAvailable() > 0 && m_pump->hasRoom()) {
        m_pump->push(m_reply->read(kChunkBytes));
        fed = true;
    }
    if (fed)
        enterReceiving(); // the pause was the reader's, not the server's
    // Left unread, the bytes stop Qt reading from the network until the reader catches up.
    if (m_reply->bytesAvailable() > 0)
        m_resume.start();
    else
        m_resume.stop();
    extendDeadline();
}

void ReplyWatch::extendDeadline()
{
    using namespace std::chrono;
    if (!m_limits.deadline || m_limits.deadlinePerRecord.count() <= 0 || m_phase == Phase::Done)
        return;
    // With a 30 s deadline and 500 µs per record, 100,000 records allow 50 s. If 20 s have passed,
    // the timer is set to the remaining 30 s.
    const auto scaled = duration_cast<milliseconds>(m_limits.deadlinePerRecord * m_pump->stream()->records());
    const milliseconds allowed = std::max(*m_limits.deadline, scaled);
    // Gains under a second wait until they add up, so the timer is not restarted for every few
    // records.
    if (allowed - m_allowed < seconds(1))
        return;
    m_allowed = allowed;
    // At least 1 ms, since the elapsed time may already exceed the allowance and an interval must
    // not be negative.
    m_deadline.start(std::max(milliseconds(1), allowed - milliseconds(m_started.elapsed())));
}

QByteArray ReplyWatch::takeBody()
{
    if (m_pump) {
        m_resume.stop();
        // The rest goes in without asking for room, as no later call would deliver it. After a
        // refusal for size nothing more is read.
        if (!m_answerTooLarge)
            m_pump->push(m_reply->readAll());
        return {};
    }
    if (!m_answerTooLarge)
        appendAvailable();
    return std::exchange(m_body, QByteArray());
}

void ReplyWatch::refuseTooLarge()
{
    // Both onDownloadProgress and onReadyRead can find the same excess; only the first to do so
    // aborts.
    if (m_phase == Phase::Done || m_answerTooLarge)
        return;
    m_answerTooLarge = true;
    m_reply->abort(); // the awaiting request resumes inside this call
}

void ReplyWatch::onTimeout()
{
    switch (m_phase) {
    case Phase::Queued:
    case Phase::Done:
        return;
    case Phase::Connecting:
        end(ApiFailure::Kind::ConnectionTimeout, m_limits.connect);
        return;
    case Phase::Sending:
        end(ApiFailure::Kind::SendTimeout, m_limits.idle);
        return;
    case Phase::Receiving:
        end(ApiFailure::Kind::ReceiveTimeout, m_limits.idle);
        return;
    }
}

void ReplyWatch::onDeadline()
{
    if (m_phase == Phase::Done || !m_limits.deadline)
        return;
    m_deadlinePassed = true;
    // A request still queued counts as a connection time-out, since it never got a connection to
    // send on.
    const ApiFailure::Kind kind = m_phase == Phase::Receiving ? ApiFailure::Kind::ReceiveTimeout
        : m_phase == Phase::Sending                           ? ApiFailure::Kind::SendTimeout
                                                              : ApiFailure::Kind::ConnectionTimeout;
    // Reports m_allowed, not the original deadline, because a stream may have extended it.
    end(kind, m_allowed);
}

void ReplyWatch::end(ApiFailure::Kind kind, std::chrono::milliseconds after)
{
    m_timedOut = kind;
    m_timedOutAfter = after;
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
    default:
        return QStringLiteral("Receiving data took longer than ") + limit + QStringLiteral(" and it was aborted");
    }
}

QString ReplyWatch::deadlineMessage(std::chrono::milliseconds after)
{
    return QStringLiteral("The request took longer than its limit of ") + QString::number(after.count())
        + QStringLiteral(" ms in all and it was aborted");
}

QString ReplyWatch::tooLargeMessage(qint64 limitBytes)
{
    const QString limit = core::JsonListStream::sizeText(limitBytes);
    return QStringLiteral("คำตอบจากเซิร์ฟเวอร์มีขนาดเกิน ") + limit
        + QStringLiteral(" จึงไม่รับไว้ (The server's answer is larger than ") + limit
        + QStringLiteral(" and was refused)");
}
