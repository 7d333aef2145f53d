/*
 * Uploads an Excel workbook to a resource's "/upload" path and fetches the matching template from
 * "/download-template". The names given at construction supply the resource path and the operation
 * labels, so the same code can serve different imports. Both operations check the content of the
 * answer as well as receiving it, and both send failures through the same sequence of owner check,
 * error handling and rethrow.
 */
#include "services/settings/workbook_import_service.h"

#include "services/api/answer_shape.h"
#include "services/api/api_exceptions.h"
#include "services/products/product_service.h"

#include <QFile>
#include <QFileInfo>

// The base class is initialised before the members, so className is read before names is moved
// from.
WorkbookImportService::WorkbookImportService(Names names)
    : BaseApiService(names.className)
    , m_names(std::move(names))
{
}

QCoro::Task<QJsonObject> WorkbookImportService::uploadExcel(
    QString filePath, std::function<void(double)> progress) const
{
    const QString op = m_names.uploadOperation;
    try {
        if (!QFileInfo::exists(filePath))
            throw AppError(QStringLiteral("ไม่พบไฟล์ที่ระบุ"));
        // "Stock.XLSX" gives "xlsx". Without a dot, section returns the whole text, so a path that
        // is just "xlsx" would pass if the next line did not also require a dot.
        const QString extension = filePath.section(u'.', -1).toLower();
        if (!filePath.contains(u'.') || (extension != u"xlsx" && extension != u"xls"))
            throw AppError(QStringLiteral("ไฟล์ต้องเป็นนามสกุล .xlsx หรือ .xls เท่านั้น"));
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("ไม่สามารถอ่านไฟล์ได้: ") + file.errorString());
        const QByteArray bytes = file.readAll();
        // Only the base name travels: the folders of the user's disk are none of the server's business.
        const QString name = ProductService::uploadFileName(filePath);
        logOperation(op, name);
        RequestOptions options;
        // Calling an empty std::function throws, so the hook is set only when the caller gave one.
        if (progress) {
            options.onSendProgress = [progress](qint64 sent, qint64 total) {
                // Guards the division when the total is zero or negative; 512 of 2048 bytes
                // reports 0.25.
                if (total > 0)
                    progress(double(sent) / double(total));
            };
        }
        const QString path = m_names.resource + QStringLiteral("/upload");
        const QByteArray contentType("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
        QList<MultipartField> parts { MultipartField::file(QStringLiteral("file"), name, bytes, contentType) };
        const ApiResponse answer = co_await upload(path, std::move(parts), QStringLiteral("POST"), options);
        const QJsonObject body = answer.object();
        // Only a JSON true counts as success; a missing field does not. The server's own "error"
        // text is preferred to the general message.
        if (!answer.isJsonObject() || body.value(QStringLiteral("success")) != QJsonValue(true)) {
            const QString error = body.value(QStringLiteral("error")).toString();
            throw AppError(error.isEmpty() ? QStringLiteral("เกิดข้อผิดพลาดในการประมวลผล") : error);
        }
        // toObject() turns a missing or wrongly typed "data" into an empty object, which would
        // pass for a finished import.
        if (!body.value(QStringLiteral("data")).isObject())
            throw AppError(QStringLiteral("เกิดข้อผิดพลาดในการประมวลผล"));
        const QJsonObject data = body.value(QStringLiteral("data")).toObject();
        // Going through QVariant prints a count sent as a number or as text; a missing one prints
        // as empty.
        logSuccess(op,
            QStringLiteral("imported: %1, updated: %2, failed: %3")
                .arg(data.value(u"imported").toVariant().toString(), data.value(u"updated").toVariant().toString(),
                    data.value(u"failed").toVariant().toString()));
        co_return data;
    } catch (...) {
        // Comes first: if it throws, handleError is skipped.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<ApiResponse> WorkbookImportService::downloadTemplate() const
{
    const QString op = m_names.downloadOperation;
    try {
        logOperation(op);
        RequestOptions options;
        options.rawBytes = true;
        // An empty body also fails the signature check below.
        const ApiResponse answer = co_await get(m_names.resource + QStringLiteral("/download-template"), {}, options);
        // A workbook is a ZIP file; a page or a refusal answered with 200 is not one.
        if (!answer.rawBody.startsWith("PK"))
            throw AppError(QStringLiteral("ไฟล์ที่ได้รับไม่ใช่ไฟล์ Excel"));
        logSuccess(op, answer.rawBody.size());
        co_return answer;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
