/*
 * Runs one request at a time for a page and turns its end into an outcome value instead of an
 * exception. Opening, saving and acting share one path and differ only in the loading flag and in
 * how field refusals are treated. A keyed save then passes its outcome to settle(), which ends the
 * key's attempt.
 */
#include "providers/shared/form_page.h"

#include "providers/shared/action_key.h"
#include "services/api/api_exceptions.h"

#include <QPointer>

FormPage::FormPage(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QCoro::Task<FormPage::RequestOutcome> FormPage::open(Request request)
{
    return runRequest(std::move(request), Mode::opening);
}

QCoro::Task<FormPage::RequestOutcome> FormPage::save(Request request)
{
    return runRequest(std::move(request), Mode::saving);
}

QCoro::Task<FormPage::RequestOutcome> FormPage::act(Request request)
{
    return runRequest(std::move(request), Mode::acting);
}

QCoro::Task<FormPage::RequestOutcome> FormPage::runRequest(Request request, Mode mode)
{
    // Returns before any state changes, so the running request's flags, failure and field errors
    // stay intact.
    if (m_busy)
        co_return RequestOutcome { Ending::busy, {} };
    const QPointer<FormPage> alive(this);
    if (mode == Mode::saving)
        m_fieldErrors.clear();
    m_busy = true;
    m_lastFailure = nullptr;
    m_opening = mode == Mode::opening;
    notifyListeners();
    RequestOutcome outcome { Ending::done };
    try {
        // Called inside the try so that a request that throws before returning its task is handled
        // as well.
        QCoro::Task<void> running = request();
        co_await std::move(running);
    } catch (const ValidationException &refusal) {
        // Only a save sorts messages by field; when opening or acting, the same exception is
        // reported as a plain failure.
        if (alive && mode == Mode::saving) {
            m_fieldErrors.set(refusal.fieldErrors());
            outcome = RequestOutcome { Ending::refused, refusal.errorMessage() };
        } else if (alive) {
            outcome = RequestOutcome { Ending::failed, describeCurrentFailure() };
        }
        if (alive)
            m_lastFailure = std::current_exception();
    } catch (...) {
        if (alive) {
            outcome = RequestOutcome { Ending::failed, describeCurrentFailure() };
            m_lastFailure = std::current_exception();
        }
    }
    // Must come before the members below are touched, since the page may have been destroyed
    // during the await.
    if (!alive)
        co_return RequestOutcome { Ending::dropped, {} };
    m_busy = false;
    m_opening = false;
    notifyListeners();
    co_return outcome;
}

void formpage::settle(ActionKey &key, const FormPage &form, const FormPage::RequestOutcome &outcome)
{
    switch (outcome.ending) {
    case FormPage::Ending::done:
        key.succeeded();
        return;
    case FormPage::Ending::refused:
    case FormPage::Ending::failed:
        // Reads the failure kept by the form, so settle before another request starts there,
        // because that clears it.
        key.failed(form.lastFailure());
        return;
    case FormPage::Ending::dropped:
    case FormPage::Ending::busy:
        key.notSent();
        return;
    }
}
