#pragma once
// The list a booking or resource holder keeps (its records, loading flag and last failure's text)
// and the two ways it changes: a load whose answer is taken only when no later load overtook it,
// and a create, change or delete whose failure's text becomes the error. The holder is told of
// each change; after it is gone nothing of it is touched (its service's requests end with it).
#include "core/change_notifier.h"
#include "models/shared/pagination.h"
#include "providers/shared/paged_list.h"
#include "services/api/api_exceptions.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <exception>
#include <optional>

template <class Record> struct HeldRecords
{
    QList<Record> records;
    bool loading = false;
    std::optional<QString> error;
    LatestRequest latest;
};

namespace heldrecords {

template <class Record>
QCoro::Task<void> load(
    core::ChangeNotifier *holder, HeldRecords<Record> *held, QCoro::Task<PaginationResponse<Record>> request)
{
    const QPointer<core::ChangeNotifier> alive(holder);
    const quint64 ticket = held->latest.begin();
    held->loading = true;
    held->error.reset();
    holder->notifyListeners();
    std::exception_ptr failure;
    try {
        PaginationResponse<Record> page = co_await std::move(request);
        if (!held->latest.isLatest(ticket))
            co_return;
        held->records = page.data();
        held->loading = false;
        holder->notifyListeners();
        co_return;
    } catch (...) {
        if (!alive)
            throw;
        failure = std::current_exception();
    }
    if (!held->latest.isLatest(ticket))
        co_return;
    held->loading = false;
    held->error = describeFailure(failure);
    holder->notifyListeners();
    std::rethrow_exception(failure);
}

// The answer of a change; its failure sets the error, tells the holder and goes on.
template <class Record, class T>
QCoro::Task<T> change(core::ChangeNotifier *holder, HeldRecords<Record> *held, QCoro::Task<T> request)
{
    const QPointer<core::ChangeNotifier> alive(holder);
    held->error.reset();
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(request);
        else
            co_return co_await std::move(request);
    } catch (...) {
        if (alive) {
            held->error = describeCurrentFailure();
            holder->notifyListeners();
        }
        throw;
    }
}

// The first record with that id replaced by `changed`, if any.
template <class Record> void replace(HeldRecords<Record> *held, qint64 id, const Record &changed)
{
    for (Record &record : held->records) {
        if (record.id == id) {
            record = changed;
            return;
        }
    }
}

} // namespace heldrecords
