/*
 * Talks to the server's expense endpoints and turns the answers into expenses, pages and reports.
 * Plain requests send JSON, while those with a receipt picture send a multipart body through
 * sendWithReceipt(), which judges status and body itself. Both ways end in the same check: the
 * body must be an object whose "success" is true, and its "data" is then parsed. A refusal by the
 * server becomes an AppError with the server's words, a malformed answer a JsonError.
 */
#include "services/expenses/expense_service.h"

#include "core/json_reader.h"
#include "services/api/api_exceptions.h"
#include "services/api/write_failure.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// The server's "message" is used when it is a string, even an empty one; a missing message or one
// of another type gives the fallback.
[[noreturn]] void refuse(const QJsonObject &body, const QString &fallback)
{
    const QJsonValue message = body.value(QStringLiteral("message"));
    throw AppError(QStringLiteral("Exception: ") + (message.isString() ? message.toString() : fallback));
}

// The answer's body when it is a JSON object whose "success" is true; the refusal otherwise.
QJsonObject acceptedBody(const QJsonValue &body, const QString &fallback)
{
    if (!body.isObject())
        throw core::JsonError(QStringLiteral("the answer is not a JSON object"));
    const QJsonObject object = body.toObject();
    // Strictly the boolean true: a missing key, 1 or "true" counts as a refusal.
    if (object.value(QStringLiteral("success")) != QJsonValue(true))
        refuse(object, fallback);
    return object;
}

// For answers that must carry an object. Deleting uses acceptedBody() instead, since it needs no
// "data".
QJsonObject acceptedData(const QJsonValue &body, const QString &fallback)
{
    const QJsonValue data = acceptedBody(body, fallback).value(QStringLiteral("data"));
    if (!data.isObject())
        throw core::JsonError(QStringLiteral("\"data\" is not an object"));
    return data.toObject();
}

// An upload's body read as JSON whatever its status; a body that is no JSON fails with the
// parser's words.
QJsonValue parsedUploadBody(const ApiResponse &answer)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer.rawBody, &error);
    if (error.error != QJsonParseError::NoError)
        throw AppError(QStringLiteral("FormatException: ") + error.errorString());
    // Valid JSON that is no object, such as a list, becomes null. sendWithReceipt() then fails
    // with the fallback words on an unexpected status, or with a JsonError on the expected one.
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(QJsonValue::Null);
}

QString expensePath(qint64 id)
{
    return QStringLiteral("/expenses/") + QString::number(id);
}

QString receiptContentType(const QString &name)
{
    // Goes by the name's ending alone, in any letter case; the content is not looked at, and
    // everything but ".png" is sent as JPEG.
    return name.toLower().endsWith(u".png") ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
}

QString lastPathSegment(const QString &path)
{
    // Both separators count, whatever the platform: "C:\pics/a.png" gives "a.png". Without a
    // separator both searches return -1 and the whole text is the name.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? path : path.mid(cut + 1);
}

} // namespace

ExpenseService::ExpenseService()
    : BaseApiService(QStringLiteral("ExpenseService"))
{
}

QJsonObject ExpenseService::expenseBody(const ExpenseInput &input)
{
    // The amount is rounded to two decimals here as in receiptFields(), so an expense is sent with
    // the same amount with or without a picture. Missing notes are sent as an explicit null,
    // whereas the multipart form leaves the field out.
    return QJsonObject {
        { QStringLiteral("category"), input.category },
        { QStringLiteral("description"), input.description },
        { QStringLiteral("amount"), numfmt::roundTo(input.amount, 2) },
        { QStringLiteral("expense_date"), datetime::toDateParam(input.expenseDate) },
        { QStringLiteral("payment_method_id"), input.paymentMethodId },
        { QStringLiteral("notes"), input.notes ? QJsonValue(*input.notes) : QJsonValue(QJsonValue::Null) },
    };
}

QList<MultipartField> ExpenseService::receiptFields(const ExpenseInput &input, const PickedFile &image)
{
    QByteArray bytes;
    // Bytes already in memory win; the path is read only when there are none.
    if (image.bytes) {
        bytes = *image.bytes;
    } else {
        QFile file(image.path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("Exception: ไม่สามารถอ่านไฟล์รูปภาพได้: ") + file.errorString());
        bytes = file.readAll();
    }
    QList<MultipartField> fields {
        MultipartField::text(QStringLiteral("category"), input.category),
        MultipartField::text(QStringLiteral("description"), input.description),
        MultipartField::text(QStringLiteral("amount"), numfmt::formatShortest(numfmt::roundTo(input.amount, 2))),
        MultipartField::text(QStringLiteral("expense_date"), datetime::toDateParam(input.expenseDate)),
        MultipartField::text(QStringLiteral("payment_method_id"), QString::number(input.paymentMethodId)),
    };
    // A form field holds text and has no null, so absent notes are left out; empty notes are still
    // sent.
    if (input.notes)
        fields.append(MultipartField::text(QStringLiteral("notes"), *input.notes));
    // The path gives the file name when there is one, even if the bytes came from memory; the
    // picked name is used otherwise. The content type follows from the same name.
    const QString name = lastPathSegment(image.path.isEmpty() ? image.name : image.path);
    fields.append(MultipartField::file(
        QStringLiteral("receipt_image"), name, std::move(bytes), receiptContentType(name).toLatin1()));
    return fields;
}

QCoro::Task<ExpensePage> ExpenseService::getExpenses(
    std::optional<QString> category, std::optional<QDate> start, std::optional<QDate> end, int page) const
{
    ApiQuery query { { QStringLiteral("page"), QString::number(page) },
        { QStringLiteral("limit"), QString::number(kPageSize) } };
    // Filters that are not set are left out of the query instead of being sent empty.
    if (category)
        query.append({ QStringLiteral("category"), *category });
    if (start)
        query.append({ QStringLiteral("start_date"), datetime::toDateParam(*start) });
    if (end)
        query.append({ QStringLiteral("end_date"), datetime::toDateParam(*end) });
    const ApiResponse answer = co_await get(QStringLiteral("/expenses"), query);
    const QJsonObject data = acceptedData(answer.data, QStringLiteral("Failed to fetch expenses"));
    // The list lies one level deeper than the accepted data: {"success": true, "data": {"data":
    // [...], "pagination": {...}}}.
    const QJsonValue list = data.value(QStringLiteral("data"));
    if (!list.isArray())
        throw core::JsonError(QStringLiteral("\"data\" is not a list"));
    ExpensePage result;
    for (const QJsonValue &item : list.toArray()) {
        // One malformed entry fails the whole page, so a caller never gets a list with silent
        // gaps.
        if (!item.isObject())
            throw core::JsonError(QStringLiteral("an expense is not an object"));
        result.expenses.append(Expense::fromJson(item.toObject()));
    }
    result.pagination = data.value(QStringLiteral("pagination")).toObject();
    // toObject() above turns a missing or wrong value into an empty object, so the type is checked
    // on the value itself; the half-filled page is dropped by the throw.
    if (!data.value(QStringLiteral("pagination")).isObject())
        throw core::JsonError(QStringLiteral("\"pagination\" is not an object"));
    co_return result;
}

QCoro::Task<Expense> ExpenseService::getExpenseById(qint64 id) const
{
    const ApiResponse answer = co_await get(expensePath(id));
    co_return Expense::fromJson(acceptedData(answer.data, QStringLiteral("Failed to fetch expense")));
}

QCoro::Task<Expense> ExpenseService::createExpense(ExpenseInput input, QString idempotencyKey) const
{
    // Not a coroutine itself: it builds the body and hands on the task of postExpense(), which
    // owns its copies of body and key while the request runs.
    return postExpense(expenseBody(input), std::move(idempotencyKey));
}

QCoro::Task<Expense> ExpenseService::postExpense(QJsonObject body, QString idempotencyKey) const
{
    RequestOptions options;
    // Travels with the request as an option, apart from the body, so a caller can repeat the same
    // body under the same key.
    options.idempotencyKey = std::move(idempotencyKey);
    const ApiResponse answer = co_await post(QStringLiteral("/expenses"), body, std::move(options));
    co_return Expense::fromJson(acceptedData(answer.data, QStringLiteral("Failed to create expense")));
}

QCoro::Task<Expense> ExpenseService::updateExpense(qint64 id, ExpenseInput input) const
{
    const ApiResponse answer = co_await put(expensePath(id), expenseBody(input));
    co_return Expense::fromJson(acceptedData(answer.data, QStringLiteral("Failed to update expense")));
}

QCoro::Task<Expense> ExpenseService::createExpenseWithReceipt(
    ExpenseInput input, PickedFile image, QString idempotencyKey) const
{
    // Read here, so that a picture that cannot be read fails the awaited request.
    MultipartBody body = receiptBody(input, image);
    const Expense created = co_await createExpenseWithReceipt(std::move(body), std::move(idempotencyKey));
    co_return created;
}

QCoro::Task<Expense> ExpenseService::createExpenseWithReceipt(MultipartBody body, QString idempotencyKey) const
{
    // Only 201 counts as created here; a 200 is refused even if its body says "success".
    return sendWithReceipt(QStringLiteral("POST"), QStringLiteral("/expenses"), std::move(body), 201,
        QStringLiteral("Failed to create expense with receipt"), std::move(idempotencyKey));
}

QCoro::Task<Expense> ExpenseService::updateExpenseWithReceipt(qint64 id, ExpenseInput input, PickedFile image) const
{
    // Built before the request, so an unreadable picture fails the update without anything being
    // sent.
    MultipartBody body = receiptBody(input, image);
    const Expense updated = co_await sendWithReceipt(QStringLiteral("PUT"), expensePath(id), std::move(body), 200,
        QStringLiteral("Failed to update expense with receipt"));
    co_return updated;
}

MultipartBody ExpenseService::receiptBody(const ExpenseInput &input, const PickedFile &image)
{
    return MultipartBody::of(receiptFields(input, image));
}

QCoro::Task<Expense> ExpenseService::sendWithReceipt(
    QString method, QString path, MultipartBody sent, int status, QString refused, QString idempotencyKey) const
{
    // Checked before the upload starts: without a stored token, or with an empty one, no request
    // is made.
    const std::optional<QString> token = getStoredToken();
    if (!token || token->isEmpty())
        throw AppError(QStringLiteral("Exception: No authentication token found"));
    ApiResponse answer;
    RequestOptions options;
    options.idempotencyKey = std::move(idempotencyKey);
    try {
        answer = co_await upload(path, std::move(sent), method, std::move(options));
    } catch (const ApiFailure &failure) {
        // Runs before the failure is examined, so that what it throws is not turned into a server
        // refusal.
        rethrowIfOwnerGone();
        // An error status still carries the server's words; a transport failure, or a server or
        // gateway failure that says nothing of the write, goes on as it is.
        if (!failure.response() || WriteFailure::isUnclearStatus(failure.statusCode().value_or(500)))
            throw;
        // From here an error answer takes the same path as a normal one, and its body supplies the
        // message.
        answer = *failure.response();
    }
    const QJsonValue body = parsedUploadBody(answer);
    // The status is judged before "success". A body that is an object gives its own message, for
    // example a 422 with {"message": "..."}; any other JSON gives the fallback.
    if (answer.statusCode != status) {
        if (!body.isObject())
            throw AppError(QStringLiteral("Exception: ") + refused);
        refuse(body.toObject(), refused);
    }
    // The expected status is not enough either: "success" must still be true and "data" an object.
    co_return Expense::fromJson(acceptedData(body, refused));
}

QCoro::Task<void> ExpenseService::deleteExpense(qint64 id) const
{
    const ApiResponse answer = co_await del(expensePath(id));
    // Called for its check alone: a refusal throws, and the returned body is not needed.
    acceptedBody(answer.data, QStringLiteral("Failed to delete expense"));
}

QCoro::Task<ExpenseReport> ExpenseService::getExpenseReport(std::optional<QDate> start, std::optional<QDate> end) const
{
    // Either end of the period may be left open; with neither date the query stays empty.
    ApiQuery query;
    if (start)
        query.append({ QStringLiteral("start_date"), datetime::toDateParam(*start) });
    if (end)
        query.append({ QStringLiteral("end_date"), datetime::toDateParam(*end) });
    const ApiResponse answer = co_await get(QStringLiteral("/expenses/report"), query);
    co_return ExpenseReport::fromJson(acceptedData(answer.data, QStringLiteral("Failed to fetch expense report")));
}
