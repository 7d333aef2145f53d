#pragma once

#include <QObject>

// Applied exactly once: the back office's writes, with their answers lost, delayed or failed.
class WriteOnceOffice final : public QObject
{
    Q_OBJECT

private slots:
    void lostAnswerThenRetryAppliesOnce_data();
    void lostAnswerThenRetryAppliesOnce();
};
