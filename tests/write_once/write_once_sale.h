#pragma once

#include <QObject>

// Applied exactly once: the sale, its after-effects and the transport's writes, with their answers lost, delayed or
// failed.
class WriteOnceSale final : public QObject
{
    Q_OBJECT

private slots:
    void placeholder();
};
