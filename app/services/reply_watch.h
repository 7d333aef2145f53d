#pragma once
// Watches one reply's progress and ends it when a phase stays silent too long. Phases: connecting
// (until the first byte of the request went out), sending (until the whole request went out) and
// receiving (between chunks of the answer). Lives as a child of the reply, which is deleted later,
// so it is still there when the awaiting request reads the outcome.
#include "services/api_failure.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkReply;

class ReplyWatch final : public QObject
{
public:
    ReplyWatch(QNetworkReply *reply, std::chrono::milliseconds connectLimit, std::chrono::milliseconds idleLimit,
        std::function<void(qint64, qint64)> onSendProgress);

    std::optional<ApiFailure::Kind> timedOut() const { return m_timedOut; }
    std::chrono::milliseconds timedOutAfter() const { return m_timedOutAfter; }
    bool requestSent() const { return m_phase == Phase::Receiving || m_phase == Phase::Done; }
    bool sawCertificateErrors() const { return m_certificateErrors; }

    // The failure text of a time-out of `kind` after `after`.
    static QString timeoutMessage(ApiFailure::Kind kind, std::chrono::milliseconds after);

private:
    enum class Phase { Connecting, Sending, Receiving, Done };

    void onUploadProgress(qint64 sent, qint64 total);
    void enterReceiving();
    void onAnswerActivity();
    void onTimeout();

    QNetworkReply *m_reply;
    std::chrono::milliseconds m_connectLimit;
    std::chrono::milliseconds m_idleLimit;
    std::function<void(qint64, qint64)> m_onSendProgress;
    QTimer m_timer;
    Phase m_phase = Phase::Connecting;
    std::optional<ApiFailure::Kind> m_timedOut;
    std::chrono::milliseconds m_timedOutAfter { 0 };
    bool m_certificateErrors = false;
};
