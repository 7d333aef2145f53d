/*
 * Talks to the supplier endpoints, with each public method following one path: log the operation,
 * await the request, check the answer through AnswerShape, turn it into records, log success. The
 * request and the reading of its answer sit in the same try block, so a malformed answer is
 * reported like a failed request. In each handler rethrowIfOwnerGone() runs before handleError(),
 * so whatever it rethrows skips the error mapping. The closing throw passes the original exception
 * on if handleError() returns.
 */
#include "services/purchasing/supplier_service.h"

#include "models/shared/record_json.h"
#include "services/api/answer_shape.h"

namespace {

// Used for update and delete, both as the request path and as the context given to AnswerShape; id
// 42 gives "/suppliers/42".
QString supplierPath(qint64 id)
{
    return QStringLiteral("/suppliers/") + QString::number(id);
}

QString supplierIdText(qint64 id)
{
    return QStringLiteral("ID: ") + QString::number(id);
}

} // namespace

SupplierService::SupplierService()
    : BaseApiService(QStringLiteral("SupplierService"))
{
}

QCoro::Task<PaginationResponse<Supplier>> SupplierService::getSuppliers(
    int page, int itemsPerPage, std::optional<QString> search) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการซัพพลายเออร์"),
            QString(QStringLiteral("page: ") + QString::number(page) + QStringLiteral(", per_page: ")
                + QString::number(itemsPerPage)));
        ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), itemsPerPage } };
        // An absent search and an empty one are treated alike: no "search" pair is sent, so the
        // list is unfiltered.
        if (search && !search->isEmpty())
            query.append({ QStringLiteral("search"), *search });
        const QString path = QStringLiteral("/suppliers");
        const ApiResponse answer = co_await get(path, query);
        const QJsonObject data = AnswerShape::dataObject(answer, path);
        PaginationResponse<Supplier> result = PaginationResponse<Supplier>::fromJson(data, &Supplier::fromJson);
        // Reading the total for the log cannot fail: without "pagination" or "total" the chain of
        // conversions ends in an empty text.
        logSuccess(QStringLiteral("ดึงรายการซัพพลายเออร์สำเร็จ"),
            QString(QStringLiteral("total: ")
                + data.value(u"pagination").toObject().value(u"total").toVariant().toString()));
        co_return result;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ไม่สามารถดึงรายการซัพพลายเออร์ได้"));
        throw;
    }
}

QCoro::Task<QList<Supplier>> SupplierService::getAllSuppliers() const
{
    // Declared outside the try block because the handler needs it too.
    const QString op = QStringLiteral("ดึงรายการ Suppliers ทั้งหมด");
    try {
        logOperation(QStringLiteral("กำลังดึงรายการ Suppliers ทั้งหมด"));
        const QString path = QStringLiteral("/suppliers/all");
        const ApiQuery query { { QStringLiteral("is_active"), true } };
        const ApiResponse answer = co_await get(path, query);
        QList<Supplier> suppliers
            = recordjson::listOf<Supplier>(AnswerShape::dataArray(answer, path), QStringLiteral("data"));
        logSuccess(QStringLiteral("ดึงรายการ Suppliers ทั้งหมดสำเร็จ"),
            QString(QStringLiteral("จำนวน: ") + QString::number(suppliers.size())));
        co_return suppliers;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

// The body and key are taken by value so that the coroutine keeps its own copies while suspended;
// a reference to a caller's temporary could dangle by then.
QCoro::Task<Supplier> SupplierService::createSupplier(QJsonObject body, QString idempotencyKey) const
{
    try {
        logOperation(QStringLiteral("กำลังสร้างซัพพลายเออร์ใหม่"), body.value(u"name").toVariant());
        const QString path = QStringLiteral("/suppliers");
        RequestOptions options;
        options.idempotencyKey = idempotencyKey;
        const ApiResponse answer = co_await post(path, body, options);
        // The returned supplier is built from the server's answer, not from the body sent, so it
        // carries what the server reports.
        Supplier supplier = Supplier::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("สร้างซัพพลายเออร์สำเร็จ"), supplier.name);
        co_return supplier;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("สร้างซัพพลายเออร์"));
        throw;
    }
}

QCoro::Task<Supplier> SupplierService::updateSupplier(qint64 id, QJsonObject body) const
{
    try {
        logOperation(QStringLiteral("กำลังแก้ไขซัพพลายเออร์"), supplierIdText(id));
        const QString path = supplierPath(id);
        const ApiResponse answer = co_await put(path, body);
        Supplier supplier = Supplier::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("แก้ไขซัพพลายเออร์สำเร็จ"), supplier.name);
        co_return supplier;
    } catch (...) {
        rethrowIfOwnerGone();
        // The id is part of the operation name, so a failure says which supplier it concerns.
        handleError(std::current_exception(), QStringLiteral("แก้ไขซัพพลายเออร์ ID ") + QString::number(id));
        throw;
    }
}

QCoro::Task<void> SupplierService::deleteSupplier(qint64 id) const
{
    try {
        logOperation(QStringLiteral("กำลังลบซัพพลายเออร์"), supplierIdText(id));
        const QString path = supplierPath(id);
        // del() is not awaited here; its task is handed to handleSmartDelete, which supplies the
        // answer.
        const ApiResponse answer = co_await handleSmartDelete(del(path));
        // The return value is dropped because a delete has no record to read; success is logged
        // only if this call does not throw.
        AnswerShape::accepted(answer, path);
        logSuccess(QStringLiteral("ลบซัพพลายเออร์สำเร็จ"));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ลบซัพพลายเออร์ ID ") + QString::number(id));
        throw;
    }
}
