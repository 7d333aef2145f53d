#pragma once
// The answer owed to one method call on a host channel: success, error or "not implemented",
// encoded with the shared codec. Safe to answer from a worker thread; only the first answer is
// sent. Shared between a handler and the worker it hands the call to.
#include "engine_messenger.h"

#include <QCborValue>
#include <QString>

#include <memory>

class MethodResult final
{
    Q_DISABLE_COPY_MOVE(MethodResult)

public:
    explicit MethodResult(std::shared_ptr<MessengerReply> reply);

    void success(const QCborValue &value);
    // Every error of the host's channels has null details.
    void error(const QString &code, const QString &message);
    void notImplemented();

    bool isAnswered() const { return m_reply->isAnswered(); }

private:
    std::shared_ptr<MessengerReply> m_reply;
};

using MethodResultPtr = std::shared_ptr<MethodResult>;
