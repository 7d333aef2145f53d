/*
 * Counts running operations and wakes waiting list loads through the idle signal when the count
 * reaches zero. A woken load checks again that nothing runs and that its ticket is still the
 * latest.
 */
#include "providers/shared/busy_holder.h"

#include "services/api/api_exceptions.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimer>

BusyHolder::BusyHolder(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

BusyHolder::~BusyHolder()
{
    closeWaiters();
}

void BusyHolder::closeWaiters()
{
    if (m_closing)
        return;
    m_closing = true;
    Q_EMIT idle();
}

void BusyHolder::begin(bool notifyNow)
{
    ++m_running;
    if (notifyNow)
        notifyListeners();
    else
        QTimer::singleShot(0, this, &BusyHolder::notifyListeners);
}

void BusyHolder::start(bool notifyNow)
{
    m_error.reset();
    begin(notifyNow);
}

void BusyHolder::finish()
{
    m_running = std::max(0, m_running - 1);
    // Sent from the event loop, so new work may begin before it arrives; waitForTurn() therefore
    // loops on m_running.
    if (m_running == 0)
        QTimer::singleShot(0, this, &BusyHolder::idle);
}

QCoro::Task<bool> BusyHolder::waitForTurn(quint64 ticket)
{
    const QPointer<BusyHolder> alive(this);
    while (m_running > 0) {
        ++m_waiting;
        co_await qCoro(this, &BusyHolder::idle);
        // The QPointer is still set while ~BusyHolder runs, so m_closing covers that stage.
        if (!alive || m_closing)
            co_return false;
        --m_waiting;
        if (!m_listAsked.isLatest(ticket))
            co_return false;
    }
    co_return m_listAsked.isLatest(ticket);
}

QString describeHolderFailure()
{
    return describeCurrentFailure();
}
