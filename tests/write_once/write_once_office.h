#pragma once

#include <QObject>

// Applied exactly once: the back office's writes, with their answers lost, delayed or failed.
class WriteOnceOffice final : public QObject
{
    Q_OBJECT

public:
    // The answer lost after the server applied the write: dropped with its connection, replaced by
    // a gateway's 504, or dropped on a connection kept alive from the form's loads (where Qt would
    // send a rewindable body again by itself).
    enum class Case { AnswerDropped, GatewayTimeout, KeepAliveClosed };
    Q_ENUM(Case)

private slots:
    void lostAnswerThenRetryAppliesOnce_data();
    void lostAnswerThenRetryAppliesOnce();
    void keptWriteOutlivesItsForm_data();
    void keptWriteOutlivesItsForm();
};
