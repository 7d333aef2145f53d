#pragma once
// Watches one reply and ends it when it breaks one of its limits. Phases: queued (waiting for a
// connection of the manager: no phase limit), connecting (from the first connection attempt until
// the request starts going out), sending (until the whole request went out) and receiving
// (between chunks of the answer); each of the last three has its silence limit. Over all phases
// an optional deadline bounds the whole request, and the answer's body has a size limit. The body is
// taken from the reply as it arrives, through a bounded read buffer, so the limit bounds memory:
// Qt stops reading from the network while the buffer is full, and the reply is aborted as soon as
// more than the limit has come. Lives as a child of the reply, which is deleted later, so it is
// still there when the awaiting request reads the outcome.
#include "services/api/api_failure.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AnswerStream;
class StreamPump;

class QNetworkReply;

// The limits of one request.
struct ReplyLimits final
{
    std::chrono::milliseconds connect; // connecting: from the first attempt to the first byte sent
    std::chrono::milliseconds idle; // longest silence while sending or receiving
    std::optional<std::chrono::milliseconds> deadline; // the whole request; none: no such limit
    qint64 maxBodyBytes = 0; // the largest answer body accepted
    // Read as it streams (a 2xx JSON answer only): no limit on the whole body, and the deadline
    // grows by this much per record read, never past kLongestStreamDeadline.
    std::shared_ptr<AnswerStream> stream;
    std::chrono::microseconds deadlinePerRecord { 0 };
};

class ReplyWatch final : public QObject
{
public:
    ReplyWatch(QNetworkReply *reply, ReplyLimits limits, std::function<void(qint64, qint64)> onSendProgress);
    ~ReplyWatch() override;

    // The time-out kind that ended the reply, for a phase limit or the deadline.
    std::optional<ApiFailure::Kind> timedOut() const { return m_timedOut; }
    std::chrono::milliseconds timedOutAfter() const { return m_timedOutAfter; }
    bool deadlinePassed() const { return m_deadlinePassed; }
    bool answerTooLarge() const { return m_answerTooLarge; }
    bool requestSent() const { return m_phase == Phase::Receiving || m_phase == Phase::Done; }
    bool sawCertificateErrors() const { return m_certificateErrors; }
    // The answer's body as it has arrived (with whatever the reply still holds); once only.
    // Empty for an answer read as it streams.
    QByteArray takeBody();
    // The pump of an answer read as it streams (its rest handed in by takeBody); null otherwise.
    StreamPump *pump() const { return m_pump.get(); }
    // What the stream threw, which ended the reply; null when it did not.
    std::exception_ptr streamFailure() const;

    // The most bytes Qt holds for the reply before it stops reading from the network.
    static constexpr qint64 kReadBufferBytes = 256 * 1024;

    // The failure text of a time-out of `kind` after `after`.
    static QString timeoutMessage(ApiFailure::Kind kind, std::chrono::milliseconds after);
    static QString deadlineMessage(std::chrono::milliseconds after);
    // The user's text for an answer refused for its size (Thai, then English).
    static QString tooLargeMessage(qint64 limitBytes);

private:
    enum class Phase { Queued, Connecting, Sending, Receiving, Done };

    void onConnecting();
    void onEncrypted();
    void onUploadProgress(qint64 sent, qint64 total);
    void enterReceiving();
    void onMetaData();
    void onDownloadProgress(qint64 received, qint64 total);
    void onReadyRead();
    void feedPump();
    void appendAvailable();
    void extendDeadline();
    void refuseTooLarge();
    void onTimeout();
    void onDeadline();
    void end(ApiFailure::Kind kind, std::chrono::milliseconds after);

    QNetworkReply *m_reply;
    ReplyLimits m_limits;
    std::function<void(qint64, qint64)> m_onSendProgress;
    QTimer m_timer;
    QTimer m_deadline;
    Phase m_phase = Phase::Queued;
    std::optional<ApiFailure::Kind> m_timedOut;
    std::chrono::milliseconds m_timedOutAfter { 0 };
    bool m_deadlinePassed = false;
    bool m_answerTooLarge = false;
    bool m_certificateErrors = false;
    QByteArray m_body;
    std::unique_ptr<StreamPump> m_pump;
    QTimer m_resume; // while the pump is full: looks again whether it has room
    QElapsedTimer m_started;
    std::chrono::milliseconds m_allowed { 0 }; // the deadline now in force
};
