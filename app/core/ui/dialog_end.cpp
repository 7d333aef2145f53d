/*
 * Turns a dialog's finish or destruction into a single queued resumption of the waiting coroutine.
 * Whichever signal comes first stores the result and disconnects both, so a dialog that finishes
 * and is then deleted counts once.
 */
#include "core/ui/dialog_end.h"

#include <QCoreApplication>

namespace core {

DialogEnd::DialogEnd(QDialog *dialog)
    : m_dialog(dialog)
{
}

DialogEnd::~DialogEnd()
{
    if (m_live) // a moved-from awaiter has none
        *m_live = false;
    QObject::disconnect(m_finished);
    QObject::disconnect(m_destroyed);
}

void DialogEnd::await_suspend(std::coroutine_handle<> waiting)
{
    m_waiting = waiting;
    m_watch = std::make_unique<QObject>();
    m_finished
        = QObject::connect(m_dialog.data(), &QDialog::finished, m_watch.get(), [this](int result) { end(result); });
    m_destroyed = QObject::connect(m_dialog.data(), &QObject::destroyed, m_watch.get(), [this] { end(std::nullopt); });
}

void DialogEnd::end(std::optional<int> result)
{
    if (m_ended)
        return;
    m_ended = true;
    m_result = result;
    QObject::disconnect(m_finished);
    QObject::disconnect(m_destroyed);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [waiting = m_waiting, live = m_live] {
            // The flag is shared, so this call can still read it after the awaiter and its frame
            // are gone.
            if (*live)
                waiting.resume();
        },
        Qt::QueuedConnection);
}

} // namespace core
