/*
 * Keeps the shop's expenses with an optional receipt picture each, and reports them over a period.
 * Creating and updating share one reader, which turns a JSON or multipart body into checked values
 * or a list of errors by field; nothing is stored until it reports none. The table holds just the
 * picture's file name, while the file lies in a folder that a store shared by the handlers finds.
 * Rows are read through one joined select and turned into JSON in one place, where the name also
 * becomes an address that the picture route answers. A deleted expense is only marked, and the
 * reads leave marked ones out.
 */
#include "routes/expense_routes.h"

#include "json_reply.h"
#include "multipart_form.h"
#include "page_request.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "routes/shop_settings_routes.h"
#include "shop_day.h"
#include "standin_server.h"
#include "write_limits.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace standin {

namespace {

// 5,242,880 bytes; a picture of exactly this size is still accepted.
constexpr qsizetype kMaxReceiptBytes = 5 * 1024 * 1024;
// Used both for the addresses sent to clients and for the route that serves them, so the two
// cannot drift apart.
const QString kReceiptPrefix = QStringLiteral("/uploads/expenses/");

// expenseRow reads these columns by position and the report takes the amount as column 4, so a new
// column belongs at the end. Callers add their own condition and must exclude deleted rows in it.
// The left joins keep an expense whose payment method or author is not found.
const QString kExpenseSelect = QStringLiteral(
    "SELECT e.id, e.expense_number, e.category, e.description, e.amount, e.expense_date, e.payment_method_id,"
    " m.name, e.notes, e.receipt_image, e.created_by, u.username, e.created_at, e.updated_at, e.deleted_at"
    " FROM expenses e LEFT JOIN payment_methods m ON m.id = e.payment_method_id"
    " LEFT JOIN users u ON u.id = e.created_by");

// Where the receipt pictures lie: below the data folder, else in a folder of this server's run.
struct ReceiptStore
{
    // Keeps a reference only, so the server must outlive the store and the handlers that share it.
    explicit ReceiptStore(StandinServer &server)
        : m_server(server)
    {
    }

    // Works the folder out at each call and creates it when missing. The result of the creation is
    // not looked at here; a folder that could not be made shows when a file in it fails to open.
    QString folder()
    {
        QString root = m_server.options().dataFolder;
        if (root.isEmpty()) {
            // Made on first need and then kept, since a new folder at each call would lose the
            // pictures stored before. QTemporaryDir deletes its folder when the store goes, so
            // without a data folder the receipts last as long as this store.
            if (!m_scratch)
                m_scratch = std::make_unique<QTemporaryDir>();
            root = m_scratch->path();
        }
        const QString path = QDir(QDir(root).filePath(ShopSettingsRoutes::uploadsFolderName()))
                                 .filePath(ExpenseRoutes::receiptFolderName());
        QDir().mkpath(path);
        return path;
    }

    StandinServer &m_server;
    // Stays empty while the server has a data folder.
    std::unique_ptr<QTemporaryDir> m_scratch;
};
using Store = std::shared_ptr<ReceiptStore>;

// Tells the names keepReceipt gives from any other. Both the serving of a picture and the removal
// of a replaced one ask it before they build a path, and a name holding a path separator does not
// match. "receipt_1f3a.png" passes; "receipt_1F3A.png" and "photo.png" do not.
bool isReceiptName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^receipt_[0-9a-f]+\\.(jpg|jpeg|png|gif|webp)$"));
    return pattern.match(name).hasMatch();
}

// The shop's midnight of the day, as the server sends times.
QString shopMidnight(const QDate &day)
{
    return ShopDay::text(QDateTime(day, QTime(0, 0), ShopDay::zone()));
}

// For text columns only: a number passed through here would be answered as a string.
QJsonValue orNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

// The receipt's address as the asking client reaches this server.
QJsonValue receiptUrl(const RequestContext &ctx, const QVariant &stored)
{
    if (stored.isNull())
        return QJsonValue::Null;
    // The client's own Host header is used because it names the server in a way that client can
    // reach, port included. Without one the loopback address is given, with no port.
    QString host = QString::fromLatin1(ctx.header("Host"));
    if (host.isEmpty())
        host = QStringLiteral("127.0.0.1");
    return QString(QStringLiteral("http://") + host + kReceiptPrefix + stored.toString());
}

// The stored day is answered as an instant, the shop's midnight that begins it. A NULL payment
// method or author id comes out as 0, while their names come out as null. The receipt column is
// used twice, as the bare name and as the address built from it.
QJsonObject expenseRow(const QSqlQuery &q, const RequestContext &ctx)
{
    return QJsonObject {
        { QStringLiteral("id"), q.value(0).toLongLong() },
        { QStringLiteral("expense_number"), q.value(1).toString() },
        { QStringLiteral("category"), q.value(2).toString() },
        { QStringLiteral("category_name"), QJsonValue::Null },
        { QStringLiteral("description"), q.value(3).toString() },
        { QStringLiteral("amount"), q.value(4).toDouble() },
        { QStringLiteral("expense_date"),
            shopMidnight(QDate::fromString(q.value(5).toString(), QStringLiteral("yyyy-MM-dd"))) },
        { QStringLiteral("payment_method_id"), q.value(6).toLongLong() },
        { QStringLiteral("payment_method_name"), orNull(q.value(7)) },
        { QStringLiteral("notes"), orNull(q.value(8)) },
        { QStringLiteral("receipt_image"), orNull(q.value(9)) },
        { QStringLiteral("receipt_url"), receiptUrl(ctx, q.value(9)) },
        { QStringLiteral("created_by"), q.value(10).toLongLong() },
        { QStringLiteral("created_by_name"), orNull(q.value(11)) },
        { QStringLiteral("created_at"), q.value(12).toString() },
        { QStringLiteral("updated_at"), q.value(13).toString() },
        { QStringLiteral("deleted_at"), orNull(q.value(14)) },
    };
}

// The one lookup by id, so a deleted expense is missing for reading, updating and deleting alike.
// A failed query also gives none; callers that have just written the row therefore answer none as
// a database failure, the others as not found.
std::optional<QJsonObject> expenseOf(QSqlDatabase &db, qint64 id, const RequestContext &ctx)
{
    QSqlQuery q(db);
    if (!ResourceSql::run(q, kExpenseSelect + QStringLiteral(" WHERE e.id = ? AND e.deleted_at IS NULL"), { id })
        || !q.next())
        return std::nullopt;
    return expenseRow(q, ctx);
}

// A day filter or period end; none when absent, an invalid date when given but unreadable.
std::optional<QDate> dayOf(const RequestContext &ctx, const QString &key)
{
    // An empty value counts as not sent, so a cleared filter field does not lead to a refusal.
    if (!ctx.hasQuery(key) || ctx.queryValue(key).isEmpty())
        return std::nullopt;
    // Only the first ten characters are read, so a full timestamp such as "2024-03-05T10:00"
    // counts as its day, with no shift between time zones. Callers must test isValid() on the
    // result.
    return QDate::fromString(ctx.queryValue(key).left(10), QStringLiteral("yyyy-MM-dd"));
}

// The shop's expense categories, the keys its pickers offer.
const QStringList kCategories { QStringLiteral("utilities"), QStringLiteral("rent"), QStringLiteral("salary"),
    QStringLiteral("supplies"), QStringLiteral("maintenance"), QStringLiteral("marketing"), QStringLiteral("other") };

// The values of a write, from a JSON body or the texts of a multipart one.
struct ExpenseWrite
{
    // These values may be stored only when readWrite returned no errors; after an error some of
    // them still hold their defaults.
    QString category;
    QString description;
    double amount = 0;
    QDate day;
    qint64 paymentMethodId = 0;
    // Null when no notes were sent or they were empty, which stores NULL.
    QVariant notes;
    // Set by a multipart body only; a JSON body cannot carry a picture.
    std::optional<FormPart> picture;
};

std::optional<double> amountOfText(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Fills `write` and returns the errors by field, empty when the write may be stored. Updates pass
// through here as well, so they must send all the required fields again, not just the changed
// ones.
QMap<QString, QStringList> readWrite(QSqlDatabase &db, const RequestContext &ctx, ExpenseWrite *write)
{
    QMap<QString, QStringList> errors;
    // An empty list means the body is not a usable multipart one, and it is then tried as JSON.
    const QList<FormPart> parts = parseMultipart(ctx);
    QHash<QString, QJsonValue> values;
    if (!parts.isEmpty()) {
        for (const FormPart &part : parts) {
            // The picture needs a file name; a receipt_image part without one lands among the
            // texts, where nothing reads it. File parts under other names are dropped, and of
            // several pictures the last one counts.
            if (part.name == "receipt_image" && !part.fileName.isEmpty())
                write->picture = part;
            else if (part.fileName.isEmpty())
                values.insert(QString::fromUtf8(part.name), QString::fromUtf8(part.body));
        }
    } else if (const std::optional<QJsonObject> body = ctx.jsonBody()) {
        // The values keep their JSON types, which is why amount and payment method are read below
        // both as numbers and as texts.
        for (auto it = body->constBegin(); it != body->constEnd(); ++it)
            values.insert(it.key(), it.value());
    } else {
        errors.insert(QStringLiteral("body"), { QStringLiteral("ข้อมูลไม่ถูกต้อง") });
        // Returns at once, since with no values at all each required field would be reported as
        // well.
        return errors;
    }
    // A missing key and a value that is no string both give an empty text, so a number sent as the
    // category is reported as not chosen.
    const auto text = [&values](const char *key) { return values.value(QString::fromLatin1(key)).toString(); };
    write->category = text("category").trimmed();
    if (write->category.isEmpty())
        errors.insert(QStringLiteral("category"), { QStringLiteral("กรุณาเลือกหมวดหมู่") });
    else if (!kCategories.contains(write->category))
        errors.insert(QStringLiteral("category"), { QStringLiteral("หมวดหมู่ค่าใช้จ่ายไม่ถูกต้อง") });
    write->description = text("description").trimmed();
    if (write->description.isEmpty())
        errors.insert(QStringLiteral("description"), { QStringLiteral("กรุณากรอกรายละเอียด") });
    // A JSON number is taken as it is; a multipart text or a JSON string is parsed. A missing
    // amount becomes an empty text, fails to parse and is refused with the same message as 0.
    const QJsonValue amount = values.value(QStringLiteral("amount"));
    const std::optional<double> parsed
        = amount.isDouble() ? std::optional<double>(amount.toDouble()) : amountOfText(amount.toString());
    if (!parsed || !isWritableAmount(*parsed) || *parsed <= 0)
        errors.insert(QStringLiteral("amount"), { QStringLiteral("จำนวนเงินต้องมากกว่า 0 และไม่เกิน 1,000,000,000") });
    else
        write->amount = money(*parsed);
    // Stricter than the filters' dayOf: the whole text must be the day, so a timestamp is refused
    // here.
    write->day = QDate::fromString(text("expense_date"), QStringLiteral("yyyy-MM-dd"));
    if (!write->day.isValid())
        errors.insert(QStringLiteral("expense_date"), { QStringLiteral("วันที่ไม่ถูกต้อง") });
    const QJsonValue method = values.value(QStringLiteral("payment_method_id"));
    // A number must have no fraction, a text must parse as a whole number. For 3.5 the second line
    // reads an empty text, which clears `whole` again; "3" sets it and gives 3.
    bool whole = method.isDouble() && method.toDouble() == std::floor(method.toDouble());
    write->paymentMethodId = whole ? qint64(method.toDouble()) : method.toString().toLongLong(&whole);
    QSqlQuery known(db);
    // The lookup runs only for a whole number. An unreadable id, an unknown method and a failed
    // query share one message.
    if (!whole
        || !ResourceSql::run(
            known, QStringLiteral("SELECT 1 FROM payment_methods WHERE id = ?"), { write->paymentMethodId })
        || !known.next())
        errors.insert(QStringLiteral("payment_method_id"), { QStringLiteral("ไม่พบวิธีการชำระเงิน") });
    // Notes left out of an update are stored as NULL, so a client that wants to keep them has to
    // send them again.
    const QJsonValue notes = values.value(QStringLiteral("notes"));
    if (notes.isString() && !notes.toString().isEmpty())
        write->notes = notes.toString();
    if (write->picture) {
        // Lower-cased first, so "SCAN.JPG" is accepted. The type is judged by the name's ending,
        // and keepReceipt relies on this check when it takes over that ending.
        const QString name = QString::fromUtf8(write->picture->fileName).toLower();
        static const QRegularExpression allowed(QStringLiteral("\\.(jpg|jpeg|png|gif|webp)$"));
        if (!allowed.match(name).hasMatch())
            errors.insert(QStringLiteral("receipt_image"), { QStringLiteral("ชนิดไฟล์ไม่ถูกต้อง") });
        else if (write->picture->body.isEmpty() || write->picture->body.size() > kMaxReceiptBytes)
            errors.insert(QStringLiteral("receipt_image"), { QStringLiteral("ไฟล์ต้องไม่ว่างและไม่เกิน 5 MB") });
    }
    return errors;
}

// Keeps the picture under a name of the server's own; the stored name, or none.
std::optional<QString> keepReceipt(const Store &store, const FormPart &picture)
{
    // Must run only after readWrite has accepted the file name: what follows the last dot becomes
    // part of the stored name, which isReceiptName has to recognise later or the picture would not
    // be served.
    const QString fileName = QString::fromUtf8(picture.fileName).toLower();
    const QString extension = fileName.mid(fileName.lastIndexOf(u'.') + 1);
    // 64 random bits written in base 16 with lower-case digits, as isReceiptName expects. The
    // client's own name is dropped apart from its ending, so two uploads called "scan.png" get
    // names of their own.
    const QString name
        = QStringLiteral("receipt_") + QString::number(QRandomGenerator::global()->generate64(), 16) + u'.' + extension;
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed or short
    // write leaves no partial picture under the final name.
    QSaveFile file(QDir(store->folder()).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(picture.body) != picture.body.size() || !file.commit())
        return std::nullopt;
    return name;
}

QHttpServerResponse listExpenses(QSqlDatabase &db, const RequestContext &ctx)
{
    // 50 expenses a page when the client sends no "limit".
    const PageRequest page = PageRequest::read(ctx, 50, 500, QStringLiteral("limit"));
    QString where = QStringLiteral(" WHERE e.deleted_at IS NULL");
    QVariantList values;
    // Not checked against kCategories, so an unknown category answers an empty list instead of an
    // error.
    if (const QString category = ctx.queryValue(QStringLiteral("category")); !category.isEmpty()) {
        where += QStringLiteral(" AND e.category = ?");
        values << category;
    }
    // Both ends belong to the range. Days are stored as "yyyy-MM-dd" texts, whose alphabetical
    // order is the order of the days, so a plain comparison is enough.
    for (const auto &[key, op] : { std::pair { QStringLiteral("start_date"), QStringLiteral(" >= ?") },
             std::pair { QStringLiteral("end_date"), QStringLiteral(" <= ?") } }) {
        const std::optional<QDate> day = dayOf(ctx, key);
        if (day && !day->isValid())
            return JsonReply::badRequest(QStringLiteral("วันที่ไม่ถูกต้อง"));
        if (day) {
            where += QStringLiteral(" AND e.expense_date") + op;
            values << day->toString(QStringLiteral("yyyy-MM-dd"));
        }
    }
    QSqlQuery count(db);
    if (!ResourceSql::run(count, QStringLiteral("SELECT COUNT(*) FROM expenses e") + where, values) || !count.next())
        return databaseFailure();
    const qint64 total = count.value(0).toLongLong();
    // Many expenses can share a day, so the id settles their order; without it a row could show up
    // on two pages or on none.
    QSqlQuery q(db);
    if (!ResourceSql::run(q,
            kExpenseSelect + where + QStringLiteral(" ORDER BY e.expense_date DESC, e.id DESC LIMIT ? OFFSET ?"),
            values + QVariantList { page.perPage, page.offset() }))
        return databaseFailure();
    QJsonArray items;
    while (q.next())
        items.append(expenseRow(q, ctx));
    // Rounds up and gives at least 1: 101 expenses at 50 a page make (101 + 49) / 50 = 3 pages,
    // none make 1.
    const qint64 pages = std::max<qint64>(1, (total + page.perPage - 1) / page.perPage);
    return JsonReply::success(QJsonObject { { QStringLiteral("data"), items },
        { QStringLiteral("pagination"),
            QJsonObject { { QStringLiteral("page"), page.page }, { QStringLiteral("limit"), page.perPage },
                { QStringLiteral("total"), total }, { QStringLiteral("total_pages"), pages } } } });
}

QHttpServerResponse getExpense(QSqlDatabase &db, const RequestContext &ctx)
{
    // An id that cannot be read becomes 0 and is looked up like any other, so it ends in the same
    // not found answer as an id without a row.
    const std::optional<QJsonObject> found = expenseOf(db, ctx.intParam(QStringLiteral("id")).value_or(0), ctx);
    if (!found)
        return JsonReply::notFound(QStringLiteral("ไม่พบรายจ่าย"));
    return JsonReply::success(*found);
}

QHttpServerResponse createExpense(QSqlDatabase &db, const Store &store, const RequestContext &ctx)
{
    ExpenseWrite write;
    // Comes before the picture is kept, so a refused write leaves no file behind.
    if (const auto errors = readWrite(db, ctx, &write); !errors.isEmpty())
        return JsonReply::validationFailed(errors);
    QVariant receipt;
    // The file is written before the row, so a stored row does not name a picture that could not
    // be saved.
    if (write.picture) {
        const std::optional<QString> kept = keepReceipt(store, *write.picture);
        if (!kept)
            return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("บันทึกไฟล์ไม่สำเร็จ"));
        receipt = *kept;
    }
    const QString now = ResourceSql::nowText();
    QSqlQuery q(db);
    // The number starts empty because it is made from the id, which exists only after the insert.
    // An expense written without a known user is recorded under author 0.
    if (!ResourceSql::run(q,
            QStringLiteral("INSERT INTO expenses (expense_number, category, description, amount, expense_date,"
                           " payment_method_id, notes, receipt_image, created_by, created_at, updated_at)"
                           " VALUES ('', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            { write.category, write.description, write.amount, write.day.toString(QStringLiteral("yyyy-MM-dd")),
                write.paymentMethodId, write.notes, receipt, ctx.user() ? ctx.user()->id : 0, now, now }))
        return databaseFailure();
    const qint64 id = q.lastInsertId().toLongLong();
    QSqlQuery number(db);
    // The id is padded with zeros to six digits: 42 gives "EXP-000042". A longer id is not cut, so
    // 1234567 gives "EXP-1234567".
    if (!ResourceSql::run(number, QStringLiteral("UPDATE expenses SET expense_number = ? WHERE id = ?"),
            { QStringLiteral("EXP-%1").arg(id, 6, 10, QLatin1Char('0')), id }))
        return databaseFailure();
    // Read again for the answer, which carries the number just set and the joined names of the
    // payment method and the author.
    const std::optional<QJsonObject> created = expenseOf(db, id, ctx);
    if (!created)
        return databaseFailure();
    return JsonReply::success(*created, HttpStatus::Created);
}

QHttpServerResponse updateExpense(QSqlDatabase &db, const Store &store, const RequestContext &ctx)
{
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    // Looked up before the body is read, so a missing expense answers not found even when the body
    // is bad as well. The row also supplies the current receipt name.
    const std::optional<QJsonObject> stored = expenseOf(db, id, ctx);
    if (!stored)
        return JsonReply::notFound(QStringLiteral("ไม่พบรายจ่าย"));
    ExpenseWrite write;
    if (const auto errors = readWrite(db, ctx, &write); !errors.isEmpty())
        return JsonReply::validationFailed(errors);
    // Without a new picture the stored receipt stays.
    QVariant receipt
        = stored->value(u"receipt_image").isNull() ? QVariant() : QVariant(stored->value(u"receipt_image").toString());
    if (write.picture) {
        // The new picture is saved before the old one is touched, so a failed save leaves the old
        // receipt in place.
        const std::optional<QString> kept = keepReceipt(store, *write.picture);
        if (!kept)
            return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("บันทึกไฟล์ไม่สำเร็จ"));
        // Only a file named in the server's own pattern is removed; a receipt column holding any
        // other text leads to no deletion.
        if (!receipt.isNull() && isReceiptName(receipt.toString()))
            QFile::remove(QDir(store->folder()).filePath(receipt.toString()));
        receipt = *kept;
    }
    QSqlQuery q(db);
    // Replaces all the editable columns at once. The number, the author and the creation time stay
    // as the create wrote them.
    if (!ResourceSql::run(q,
            QStringLiteral("UPDATE expenses SET category = ?, description = ?, amount = ?, expense_date = ?,"
                           " payment_method_id = ?, notes = ?, receipt_image = ?, updated_at = ? WHERE id = ?"),
            { write.category, write.description, write.amount, write.day.toString(QStringLiteral("yyyy-MM-dd")),
                write.paymentMethodId, write.notes, receipt, ResourceSql::nowText(), id }))
        return databaseFailure();
    const std::optional<QJsonObject> updated = expenseOf(db, id, ctx);
    if (!updated)
        return databaseFailure();
    return JsonReply::success(*updated);
}

QHttpServerResponse deleteExpense(QSqlDatabase &db, const RequestContext &ctx)
{
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    // The lookup skips rows already marked, so a second delete answers not found and the first
    // deletion time is kept.
    if (!expenseOf(db, id, ctx))
        return JsonReply::notFound(QStringLiteral("ไม่พบรายจ่าย"));
    QSqlQuery q(db);
    // Only marks the row; the row itself and its receipt file remain.
    if (!ResourceSql::run(
            q, QStringLiteral("UPDATE expenses SET deleted_at = ? WHERE id = ?"), { ResourceSql::nowText(), id }))
        return databaseFailure();
    return JsonReply::done(QStringLiteral("ลบรายจ่ายสำเร็จ"));
}

// Answers all the expenses of the period without paging, with sums by category. A start after the
// end is not refused: it matches nothing and gives totals of 0.
QHttpServerResponse expenseReport(QSqlDatabase &db, const RequestContext &ctx)
{
    const std::optional<QDate> asked = dayOf(ctx, QStringLiteral("start_date"));
    const std::optional<QDate> askedEnd = dayOf(ctx, QStringLiteral("end_date"));
    if ((asked && !asked->isValid()) || (askedEnd && !askedEnd->isValid()))
        return JsonReply::badRequest(QStringLiteral("วันที่ไม่ถูกต้อง"));
    // Today is the shop's day, not the machine's.
    const QDate end = askedEnd.value_or(ShopDay::today());
    // The start falls back to the first day of the month the end lies in, which need not be the
    // current month: with only an end of 20 March the report runs from 1 to 20 March.
    const QDate start = asked.value_or(QDate(end.year(), end.month(), 1));
    const QVariantList period { start.toString(QStringLiteral("yyyy-MM-dd")),
        end.toString(QStringLiteral("yyyy-MM-dd")) };
    // Shared by both queries with the same two values, start before end, so the category sums and
    // the listed expenses cover the same rows.
    const QString where = QStringLiteral(" WHERE e.deleted_at IS NULL AND e.expense_date >= ? AND e.expense_date <= ?");
    QSqlQuery q(db);
    if (!ResourceSql::run(
            q, kExpenseSelect + where + QStringLiteral(" ORDER BY e.expense_date DESC, e.id DESC"), period))
        return databaseFailure();
    QJsonArray expenses;
    double total = 0;
    while (q.next()) {
        expenses.append(expenseRow(q, ctx));
        // Summed from the listed rows and rounded once at the end, so the steps in between add no
        // rounding of their own.
        total += q.value(4).toDouble();
    }
    QSqlQuery sums(db);
    // The category with the largest sum comes first and equal sums go by the key. A category
    // without expenses in the period is left out rather than listed with 0.
    if (!ResourceSql::run(sums,
            QStringLiteral("SELECT e.category, COUNT(*), SUM(e.amount) FROM expenses e") + where
                + QStringLiteral(" GROUP BY e.category ORDER BY SUM(e.amount) DESC, e.category"),
            period))
        return databaseFailure();
    QJsonArray summary;
    while (sums.next())
        summary.append(QJsonObject { { QStringLiteral("category"), sums.value(0).toString() },
            { QStringLiteral("category_name"), QJsonValue::Null },
            { QStringLiteral("count"), sums.value(1).toLongLong() },
            { QStringLiteral("total_amount"), money(sums.value(2).toDouble()) } });
    // The end is answered as the midnight that begins the last day, though that whole day is
    // included in the figures.
    return JsonReply::success(QJsonObject { { QStringLiteral("start_date"), shopMidnight(start) },
        { QStringLiteral("end_date"), shopMidnight(end) }, { QStringLiteral("total_amount"), money(total) },
        { QStringLiteral("total_count"), qint64(expenses.size()) }, { QStringLiteral("category_summary"), summary },
        { QStringLiteral("expenses"), expenses } });
}

QHttpServerResponse serveReceipt(const Store &store, const RequestContext &ctx)
{
    const QString name = ctx.param(QStringLiteral("file"));
    // Tested before the name goes into a path. A name of another form gets the same answer as a
    // picture that does not exist.
    if (!isReceiptName(name))
        return JsonReply::notFound(QStringLiteral("ไม่พบไฟล์"));
    QFile file(QDir(store->folder()).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return JsonReply::notFound(QStringLiteral("ไม่พบไฟล์"));
    const QString extension = name.mid(name.lastIndexOf(u'.') + 1);
    // The accepted endings left over for the last case are jpg and jpeg, which share one type.
    const QByteArray type = extension == u"png" ? QByteArrayLiteral("image/png")
        : extension == u"gif"                   ? QByteArrayLiteral("image/gif")
        : extension == u"webp"                  ? QByteArrayLiteral("image/webp")
                                                : QByteArrayLiteral("image/jpeg");
    return QHttpServerResponse(type, file.readAll());
}

} // namespace

void ExpenseRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    // One store for all the handlers: without a data folder, the picture route must look in the
    // very scratch folder the create and update wrote to. The handlers hold it by shared pointer,
    // so it lives on after this call.
    const Store store = std::make_shared<ReceiptStore>(server);
    // Registers a handler that needs only the database. The router is held by reference, which is
    // fine as this helper is used only during install; the inner handler lives longer and
    // therefore copies the connection's name.
    const auto on = [&router, connection](HttpMethod method, const QString &pattern,
                        QHttpServerResponse (*handler)(QSqlDatabase &, const RequestContext &)) {
        router.addRoute(method, pattern, [connection, handler](const RequestContext &ctx) -> QHttpServerResponse {
            // Looked up at each request and not opened here; on a closed connection the handler's
            // queries fail.
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return handler(db, ctx);
        });
    };
    // The same for the two handlers that write pictures and so need the store as well.
    const auto withStore = [&router, connection, store](HttpMethod method, const QString &pattern,
                               QHttpServerResponse (*handler)(QSqlDatabase &, const Store &, const RequestContext &)) {
        router.addRoute(
            method, pattern, [connection, store, handler](const RequestContext &ctx) -> QHttpServerResponse {
                QSqlDatabase db = QSqlDatabase::database(connection, false);
                return handler(db, store, ctx);
            });
    };
    on(HttpMethod::Get, QStringLiteral("/api/expenses"), &listExpenses);
    withStore(HttpMethod::Post, QStringLiteral("/api/expenses"), &createExpense);
    // This path also fits the ":id" pattern, so it is registered ahead of it.
    on(HttpMethod::Get, QStringLiteral("/api/expenses/report"), &expenseReport);
    on(HttpMethod::Get, QStringLiteral("/api/expenses/:id"), &getExpense);
    withStore(HttpMethod::Put, QStringLiteral("/api/expenses/:id"), &updateExpense);
    on(HttpMethod::Delete, QStringLiteral("/api/expenses/:id"), &deleteExpense);
    // Public, so the address in "receipt_url" can be opened as a plain picture link, without the
    // client sending its token.
    router.addRoute(
        HttpMethod::Get, kReceiptPrefix + QStringLiteral(":file"),
        [store](const RequestContext &ctx) -> QHttpServerResponse { return serveReceipt(store, ctx); },
        RouteAccess::Public);
}

} // namespace standin
