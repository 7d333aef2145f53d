/*
 * Fetches the trace of one serial number and announces it to listeners, ignoring an answer that a
 * newer load has overtaken.
 */
#include "providers/stock/serial_number_detail_state.h"

#include "services/api/api_exceptions.h"

#include <QPointer>

SerialNumberDetailState::SerialNumberDetailState(QString serialNumber, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_serialNumber(std::move(serialNumber))
{
}

QCoro::Task<void> SerialNumberDetailState::loadTrack()
{
    const QPointer<SerialNumberDetailState> alive(this);
    const quint64 ticket = m_latest.begin();
    m_loading = true;
    m_error.reset();
    notifyListeners();
    std::optional<SerialNumberTrack> track;
    std::optional<QString> failure;
    try {
        track = co_await m_service.getSerialNumberTrack(m_serialNumber);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    // A failed reload keeps the trace already shown and sets the error beside it; after a success
    // `failure` is empty.
    if (track)
        m_track = std::move(track);
    m_error = failure;
    m_loading = false;
    notifyListeners();
}
