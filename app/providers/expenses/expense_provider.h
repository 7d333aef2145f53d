#pragma once
// The application-wide state of the expense screens: the filtered list (every page of it, so the
// cards, their sum and the count agree), the expense last opened, the report last loaded, the
// list's filters, and the create, change and delete operations. Only the latest list, detail or
// report load is kept: an older one that ends later changes nothing. No operation throws; a
// failure ends in error() and the records stay as they were. Lives as long as the application.
#include "core/change_notifier.h"
#include "models/expenses/expense.h"
#include "models/expenses/expense_report.h"
#include "models/shared/picked_file.h"
#include "providers/shared/latest_request.h"
#include "services/expenses/expense_service.h"
#include "services/storage/pending_write_store.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <exception>
#include <optional>

class ExpenseProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseProvider)

public:
    // The most pages one list load reads (50 expenses each).
    static constexpr int kMaxPages = 200;

    explicit ExpenseProvider(QObject *parent = nullptr);

    const QList<Expense> &expenses() const { return m_expenses; }
    const std::optional<Expense> &selectedExpense() const { return m_selected; }
    const std::optional<ExpenseReport> &report() const { return m_report; }
    // True while any operation runs.
    bool isLoading() const { return m_running > 0; }
    const std::optional<QString> &error() const { return m_error; }
    // The failure of the last change that failed, as thrown (null after a success).
    std::exception_ptr lastFailure() const { return m_lastFailure; }
    int currentPage() const { return m_page; }
    int totalPages() const { return m_totalPages; }
    int total() const { return m_total; }
    // The sum of the listed expenses.
    double listedSum() const;
    const std::optional<QString> &selectedCategory() const { return m_category; }
    const std::optional<QDate> &startDate() const { return m_start; }
    const std::optional<QDate> &endDate() const { return m_end; }

    // Loads every page of the list for the current filters.
    QCoro::Task<void> fetchExpenses();
    QCoro::Task<void> fetchExpenseById(qint64 id);
    QCoro::Task<void> fetchExpenseReport(std::optional<QDate> start, std::optional<QDate> end);
    // Each reloads the list after a success and answers whether the server took the change.
    // A create sends the key of the user's save (kept by the form until a definite answer).
    QCoro::Task<bool> createExpense(ExpenseInput input, QString idempotencyKey = {});
    QCoro::Task<bool> createExpenseWithReceipt(ExpenseInput input, PickedFile image, QString idempotencyKey = {});
    // The body as the form wrote it once for its save (ExpenseService::receiptBody), resent as it is.
    QCoro::Task<bool> createExpenseWithReceipt(MultipartBody body, QString idempotencyKey);
    // A new expense as one kept write of the device: its key and body (with the receipt's bytes
    // when it has one) kept from here until a definite answer, so a form closed and opened again,
    // or a restart, never makes it twice. The same body again is the same write (sent with its
    // key); another one is refused while a kept expense waits (PendingWriteStore::keptFirstText()).
    QCoro::Task<bool> createKeptExpense(ExpenseInput input, std::optional<MultipartBody> receipt);
    // Sends the kept expense again as it was kept ("ส่งอีกครั้ง"); false when none is kept.
    QCoro::Task<bool> resendKeptExpense();
    // The new expense kept awaiting the server's answer, if any.
    static std::optional<PendingWrite> keptExpense();
    QCoro::Task<bool> updateExpense(qint64 id, ExpenseInput input);
    QCoro::Task<bool> updateExpenseWithReceipt(qint64 id, ExpenseInput input, PickedFile image);
    QCoro::Task<bool> deleteExpense(qint64 id);

    // The filters: each goes back to page 1 and notifies; none loads.
    void setDateRangeFilter(std::optional<QDate> start, std::optional<QDate> end);
    void setCategoryFilter(std::optional<QString> category);
    void clearFilters();

private:
    void begin();
    void finish();
    QCoro::Task<bool> change(QCoro::Task<void> operation);
    // One record's load: kept in `into` only while `ticket` is still the latest of its kind.
    template <typename T>
    QCoro::Task<void> loadOne(quint64 ticket, LatestRequest ExpenseProvider::*latest,
        std::optional<T> ExpenseProvider::*into, QCoro::Task<T> call);
    static QCoro::Task<void> discard(QCoro::Task<Expense> operation);
    QCoro::Task<bool> sendKeptExpense(PendingWrite write);
    // A failure of the store's refusal, taken as the latest failure of a write.
    void refuseWrite(std::exception_ptr failure);

    ExpenseService m_service;
    QList<Expense> m_expenses;
    std::optional<Expense> m_selected;
    std::optional<ExpenseReport> m_report;
    int m_running = 0;
    std::optional<QString> m_error;
    std::exception_ptr m_lastFailure;
    int m_page = 1;
    int m_totalPages = 1;
    int m_total = 0;
    std::optional<QString> m_category;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    LatestRequest m_listTicket;
    LatestRequest m_detailTicket;
    LatestRequest m_reportTicket;
};
