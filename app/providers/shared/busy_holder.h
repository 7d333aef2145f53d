#pragma once
// The base of the holders whose operations share one busy flag and whose list load, asked for
// while other work runs, waits for that work to end instead of being dropped; a later list load
// asked for meanwhile takes the earlier one's place, so the list follows what was asked last.
// It keeps the failure of the last operation, worded for the user, and stores a list load's page.
#include "core/change_notifier.h"
#include "models/shared/pagination.h"
#include "providers/shared/latest_request.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

// The figures of the list page a holder loaded last.
struct HolderPageFigures
{
    int currentPage = 1;
    int totalPages = 1;
    int total = 0;
};

class BusyHolder : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusyHolder)

public:
    ~BusyHolder() override;

    bool isLoading() const { return m_running > 0; }
    const std::optional<QString> &error() const { return m_error; }

Q_SIGNALS:
    // The holder's work has ended (also sent as the holder goes, so no waiter is left behind).
    void idle();

protected:
    explicit BusyHolder(QObject *parent);

    // What became of one request: its answer, or the failure's text; `gone` when the holder went
    // meanwhile (then nothing of it may be touched).
    template <typename T> struct Attempt
    {
        bool gone = false;
        std::optional<T> answer;
        QString failure;
    };
    template <typename T> QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> request);

    // One operation starts (listeners told now, or right after the current work) / ends.
    void begin(bool notifyNow);
    void finish();
    // An operation starts: no error, busy.
    void start(bool notifyNow);
    // A list load whose turn came starts: no error, busy, `records` emptied, listeners told.
    template <typename T> void startListLoad(QList<T> &records);
    // It ends with its answer (the holder still there): the records and page figures are kept, or
    // the failure's text after `failurePrefix` becomes the error (records and figures untouched);
    // then the work ends and listeners are told.
    template <typename T>
    void endListLoad(const Attempt<PaginationResponse<T>> &got, QList<T> &records, HolderPageFigures &figures,
        const QString &failurePrefix);
    // A new list load's ticket.
    quint64 askList() { return m_listAsked.begin(); }
    // Waits while other work runs; false when the holder went or a later list load was asked for.
    QCoro::Task<bool> waitForTurn(quint64 ticket);
    // Ends every wait; a holder calls it first in its destructor, while its records still exist
    // for the callers that resume.
    void closeWaiters();
    // List loads waiting for their turn (a holder's own reload gives way to them).
    bool listWaiting() const { return m_waiting > 0; }

    std::optional<QString> m_error;

private:
    int m_running = 0;
    int m_waiting = 0;
    bool m_closing = false;
    LatestRequest m_listAsked;
};

QString describeHolderFailure(); // the text of the failure being handled

template <typename T> QCoro::Task<BusyHolder::Attempt<T>> BusyHolder::attempt(QCoro::Task<T> request)
{
    const QPointer<BusyHolder> alive(this);
    Attempt<T> outcome;
    try {
        outcome.answer = co_await std::move(request);
    } catch (...) {
        outcome.failure = describeHolderFailure();
    }
    outcome.gone = !alive;
    co_return outcome;
}

template <typename T> void BusyHolder::startListLoad(QList<T> &records)
{
    start(true);
    records.clear();
    notifyListeners();
}

template <typename T>
void BusyHolder::endListLoad(const Attempt<PaginationResponse<T>> &got, QList<T> &records, HolderPageFigures &figures,
    const QString &failurePrefix)
{
    if (got.answer) {
        records = got.answer->data();
        figures.currentPage = got.answer->pagination().currentPage();
        figures.totalPages = got.answer->pagination().totalPages();
        figures.total = got.answer->pagination().total();
    } else {
        m_error = failurePrefix + got.failure;
    }
    finish();
    notifyListeners();
}
