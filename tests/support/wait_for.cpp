#include "wait_for.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTest>
#include <QTimer>

namespace testsupport {

bool waitFor(const std::function<bool()> &predicate, int timeoutMs)
{
    // Unlike QTest::qWaitFor, which sleeps 10 ms between rounds, this sleeps only until the next
    // event: work that hops between threads in small steps (an upload fed to the network
    // thread piece by piece) is not held back by a pause per step.
    const QDeadlineTimer deadline(timeoutMs);
    QTimer recheck; // wakes the loop for conditions that change without an event
    recheck.start(5);
    while (!predicate()) {
        if (deadline.hasExpired())
            return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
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
