#pragma once
// The shop's expenses on the server ("/expenses"): the filtered list one page of 50 at a time,
// one expense, create, change and delete (with a receipt picture as multipart form data or
// without), and the expense report of a period. Every request goes through the shared REST client
// (its time-outs, token and expired-session handling), uploads included. An answer counts only
// when it is a JSON object whose "success" is the boolean true; otherwise the failure's text is
// "Exception: " and the server's "message" or the operation's own English default.
#include "models/expenses/expense.h"
#include "models/expenses/expense_report.h"
#include "models/shared/picked_file.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <optional>

// The values a new or changed expense is sent with.
struct ExpenseInput
{
    QString category;
    QString description;
    QDate expenseDate;
    std::optional<QString> notes;
    qint64 paymentMethodId = 0;
    double amount = 0;
    bool operator==(const ExpenseInput &) const = default;
};

// One page of the list: its expenses and the server's pagination object as it came.
struct ExpensePage
{
    QList<Expense> expenses;
    QJsonObject pagination;
};

class ExpenseService final : public BaseApiService
{
public:
    ExpenseService();

    // The page size every list request asks for.
    static constexpr int kPageSize = 50;

    QCoro::Task<ExpensePage> getExpenses(
        std::optional<QString> category, std::optional<QDate> start, std::optional<QDate> end, int page = 1) const;
    QCoro::Task<Expense> getExpenseById(qint64 id) const;
    // A create carries the "Idempotency-Key" of the user's save when one is given.
    QCoro::Task<Expense> createExpense(ExpenseInput input, QString idempotencyKey = {}) const;
    // A create of a body as expenseBody wrote it (a kept write sent again as it was kept).
    QCoro::Task<Expense> postExpense(QJsonObject body, QString idempotencyKey) const;
    QCoro::Task<Expense> updateExpense(qint64 id, ExpenseInput input) const;
    // The upload answers count only with 201 (create) or 200 (update).
    QCoro::Task<Expense> createExpenseWithReceipt(
        ExpenseInput input, PickedFile image, QString idempotencyKey = {}) const;
    // A create whose body (receiptBody) the caller keeps with its key: a retry sends the same bytes.
    QCoro::Task<Expense> createExpenseWithReceipt(MultipartBody body, QString idempotencyKey) const;
    QCoro::Task<Expense> updateExpenseWithReceipt(qint64 id, ExpenseInput input, PickedFile image) const;
    QCoro::Task<void> deleteExpense(qint64 id) const;
    QCoro::Task<ExpenseReport> getExpenseReport(std::optional<QDate> start, std::optional<QDate> end) const;

    // The JSON body of a create or change: "notes" always present (null without notes).
    static QJsonObject expenseBody(const ExpenseInput &input);
    // The multipart fields of an upload: the texts in order ("notes" only with notes), then the
    // picture as "receipt_image" (image/png for a ".png" name in any case, image/jpeg otherwise).
    // Throws AppError when the picture's file cannot be read.
    static QList<MultipartField> receiptFields(const ExpenseInput &input, const PickedFile &image);
    // Those fields written out as one body (a boundary of its own); throws as receiptFields.
    static MultipartBody receiptBody(const ExpenseInput &input, const PickedFile &image);

private:
    QCoro::Task<Expense> sendWithReceipt(QString method, QString path, MultipartBody sent, int status, QString refused,
        QString idempotencyKey = {}) const;
};
