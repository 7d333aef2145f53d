/*
 * Reads, creates, changes and deletes product notes on the server. Each operation logs its start,
 * awaits the request and logs success only after its checks of the answer have passed. In the
 * handlers an owner-gone failure leaves first and the rest goes to handleError; if that returns,
 * the caller gets an empty list, none or false.
 */
#include "services/notes/product_note_service.h"

#include "models/shared/record_json.h"
#include "services/api/answer_shape.h"

namespace {

// Shared by create and update, so an update sends both fields even when just one has changed.
QJsonObject noteBody(const QString &noteMessage, qint64 sequence)
{
    return QJsonObject { { QStringLiteral("note_message"), noteMessage }, { QStringLiteral("sequence"), sequence } };
}

QString notePath(qint64 id)
{
    return QStringLiteral("/product-notes/") + QString::number(id);
}

} // namespace

ProductNoteService::ProductNoteService()
    : BaseApiService(QStringLiteral("ProductNoteService"))
{
}

QCoro::Task<QList<ProductNote>> ProductNoteService::getAllNotes() const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการหมายเหตุสินค้า"));
        const QString path = QStringLiteral("/product-notes");
        const ApiResponse answer = co_await get(path);
        // The answer goes through accepted first, so a refusal is raised before "data" is read as
        // a list.
        QList<ProductNote> notes = recordjson::listOf<ProductNote>(
            AnswerShape::accepted(answer, path).value(u"data"), QStringLiteral("data"));
        logSuccess(QStringLiteral("ดึงรายการหมายเหตุสินค้าสำเร็จ"), notes.size());
        co_return notes;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการหมายเหตุสินค้า"));
    }
    // Reached when handleError returns, so an empty list can mean a failure as well as no notes.
    co_return QList<ProductNote>();
}

QCoro::Task<std::optional<ProductNote>> ProductNoteService::createNote(QString noteMessage, qint64 sequence) const
{
    try {
        logOperation(QStringLiteral("กำลังสร้างหมายเหตุสินค้า"), noteMessage);
        const QString path = QStringLiteral("/product-notes");
        const ApiResponse answer = co_await post(path, noteBody(noteMessage, sequence));
        // The returned note is built from the server's answer, not from the arguments, so it shows
        // the values the server reports.
        ProductNote note = ProductNote::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("สร้างหมายเหตุสินค้าสำเร็จ"), note.noteMessage);
        co_return note;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("สร้างหมายเหตุสินค้า"));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ProductNote>> ProductNoteService::updateNote(
    qint64 id, QString noteMessage, qint64 sequence) const
{
    try {
        logOperation(QStringLiteral("กำลังอัปเดตหมายเหตุสินค้า"), id);
        const QString path = notePath(id);
        const ApiResponse answer = co_await patch(path, noteBody(noteMessage, sequence));
        ProductNote note = ProductNote::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("อัปเดตหมายเหตุสินค้าสำเร็จ"), id);
        co_return note;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("อัปเดตหมายเหตุสินค้า"));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ProductNoteService::deleteNote(qint64 id) const
{
    try {
        logOperation(QStringLiteral("กำลังลบหมายเหตุสินค้า"), id);
        const QString path = notePath(id);
        const ApiResponse answer = co_await del(path);
        // An answer without a JSON object, such as an empty 204, counts as deleted; one with an
        // object must pass the check.
        if (answer.isJsonObject())
            AnswerShape::accepted(answer, path); // a refusal in a 2xx body is no delete
        logSuccess(QStringLiteral("ลบหมายเหตุสินค้าสำเร็จ"), id);
        co_return true;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ลบหมายเหตุสินค้า"));
    }
    co_return false;
}
