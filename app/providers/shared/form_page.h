#pragma once
// The state of a form page while it opens and saves: busy while a request runs (another save or
// delete meanwhile is refused), the server's refusal by field ("VALIDATION_ERROR") kept for the
// fields, and how the request ended, for the page to tell. Owned by its page; a request that ends
// after the page is gone touches nothing.
#include "core/change_notifier.h"
#include "models/shared/server_field_errors.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>

class ActionKey;

class FormPage final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormPage)

public:
    enum class Ending {
        done,
        refused, // the server refused fields: their messages are in fieldErrors(), its own in message
        failed, // any other failure: message is its text
        dropped, // the page went while the request ran
        busy, // another request was running: this one did not start
    };
    // How a request ended: ok when done, with the message of a refusal or failure.
    using RequestOutcome = EndedOutcome<Ending, Ending::done>;
    // Starts the request (a holder's or service's coroutine).
    using Request = std::function<QCoro::Task<void>()>;

    explicit FormPage(QObject *parent = nullptr);

    bool isBusy() const { return m_busy; }
    bool isOpening() const { return m_opening; }
    // What the last request that was refused or failed threw (null after one that was done).
    std::exception_ptr lastFailure() const { return m_lastFailure; }
    ServerFieldErrors &fieldErrors() { return m_fieldErrors; }
    const ServerFieldErrors &fieldErrors() const { return m_fieldErrors; }

    // Loads what the page shows as it opens.
    QCoro::Task<RequestOutcome> open(Request request);
    // Sends a save: the last refusal's field messages go when it starts.
    QCoro::Task<RequestOutcome> save(Request request);
    // Sends another change of the record (a delete): busy the same, every failure a failure.
    QCoro::Task<RequestOutcome> act(Request request);

private:
    enum class Mode { opening, saving, acting };
    QCoro::Task<RequestOutcome> runRequest(Request request, Mode mode);

    bool m_busy = false;
    bool m_opening = false;
    std::exception_ptr m_lastFailure;
    ServerFieldErrors m_fieldErrors;
};

namespace formpage {

// A request whose answer the form does not read, as a Request returns it.
template <class T> QCoro::Task<void> answerUnread(QCoro::Task<T> request)
{
    co_await std::move(request);
}

// Ends the attempt of a keyed save by how its request on `form` ended (one that never started sent
// nothing).
void settle(ActionKey &key, const FormPage &form, const FormPage::RequestOutcome &outcome);

} // namespace formpage
