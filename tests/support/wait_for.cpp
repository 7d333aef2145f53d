#include "wait_for.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

namespace testsupport {

bool waitFor(const std::function<bool()> &predicate, int timeoutMs)
{
    return QTest::qWaitFor([&predicate] { return predicate(); }, timeoutMs);
}

bool holdsFor(const std::function<bool()> &predicate, int periodMs)
{
    return !QTest::qWaitFor([&predicate] { return !predicate(); }, periodMs);
}

void deliverQueued()
{
    // A few rounds: a delivered call may queue the next step (a coroutine resumed by a queued
    // signal that queues its own continuation).
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace testsupport
