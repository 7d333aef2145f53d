/*
 * Runs a form's requests one at a time and turns what each one returns or throws into an Outcome.
 * The three entry points differ only in the mode they hand to runRequest(), which owns the busy
 * and opening flags and notifies listeners before and after the request. Field errors are cleared
 * and filled by a save alone; in the other modes a validation refusal is an ordinary failure.
 */
#include "providers/form_page.h"

#include "services/api_exceptions.h"

#include <QPointer>

FormPage::FormPage(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QCoro::Task<FormPage::Outcome> FormPage::open(Request request)
{
    return runRequest(std::move(request), Mode::opening);
}

QCoro::Task<FormPage::Outcome> FormPage::save(Request request)
{
    return runRequest(std::move(request), Mode::saving);
}

QCoro::Task<FormPage::Outcome> FormPage::act(Request request)
{
    return runRequest(std::move(request), Mode::acting);
}

QCoro::Task<FormPage::Outcome> FormPage::runRequest(Request request, Mode mode)
{
    if (m_busy)
        co_return Outcome { Ending::busy, {} };
    // The page can be destroyed while the request is awaited, so members are touched after that
    // only while this pointer holds.
    const QPointer<FormPage> alive(this);
    if (mode == Mode::saving)
        m_fieldErrors.clear();
    m_busy = true;
    m_opening = mode == Mode::opening;
    notifyListeners();
    Outcome outcome;
    try {
        // The callable sits in this coroutine's frame, so what it captured lives as long as the
        // task it started.
        QCoro::Task<void> running = request();
        co_await std::move(running);
    } catch (const ValidationException &refusal) {
        if (alive && mode == Mode::saving) {
            m_fieldErrors.set(refusal.fieldErrors());
            outcome = Outcome { Ending::refused, refusal.errorMessage() };
        } else if (alive) {
            outcome = Outcome { Ending::failed, describeCurrentFailure() };
        }
    } catch (...) {
        if (alive)
            outcome = Outcome { Ending::failed, describeCurrentFailure() };
    }
    if (!alive)
        co_return Outcome { Ending::dropped, {} };
    // Both flags drop before listeners hear of it, so a listener may start the next request at
    // once.
    m_busy = false;
    m_opening = false;
    notifyListeners();
    co_return outcome;
}
