/*
 * Serves the shop's settings over HTTP from the shop_settings table, where each row pairs a name
 * with a value kept as text, and stores uploaded pictures as files addressed under "/uploads/".
 * The handlers are free functions that reach the database and the upload folder through one
 * SettingsState, shared by the routes of a server. Two views lie over the same rows: one record
 * per setting, and the older single object, which renames the address and gives the points as a
 * number. Replacing or deleting the logo changes its row first and removes the old file
 * afterwards. Seeding fills the table only while it is empty.
 */
#include "routes/shop_settings_routes.h"

#include "access_rules.h"
#include "json_reply.h"
#include "multipart_form.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "standin_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace standin {

namespace {

// 5 * 1024 * 1024 = 5,242,880 bytes. readPicture refuses only what is larger, so a file of exactly
// this size is accepted.
constexpr qsizetype kMaxUploadBytes = 5 * 1024 * 1024;
const QString kLogo = QStringLiteral("logo");
// saveUpload puts this in front of the file name and fileOf takes it off again. The
// "/uploads/:file" route spells the same path separately, so both have to change together, and
// addresses already stored in settings keep the old prefix.
const QString kUploadsPrefix = QStringLiteral("/uploads/");

// The stored extension of an uploaded picture, from its file name; none for other kinds.
std::optional<QString> pictureExtension(const QByteArray &fileName)
{
    const QString name = QString::fromUtf8(fileName);
    // The last dot counts: "shop.front.JPG" gives "jpg". A name ending in a dot gives an empty
    // extension, which is not in the list and is refused like any other kind.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    const QString extension = name.mid(dot + 1).toLower();
    static const QStringList allowed { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("gif"), QStringLiteral("webp") };
    if (!allowed.contains(extension))
        return std::nullopt;
    return extension;
}

// Matches the extensions pictureExtension lets through. An extension added there also needs a case
// here, or its files are served as plain binary data.
QByteArray mimeTypeOf(const QString &fileName)
{
    const QString extension = fileName.mid(fileName.lastIndexOf(u'.') + 1).toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QByteArrayLiteral("image/jpeg");
    if (extension == QLatin1String("png"))
        return QByteArrayLiteral("image/png");
    if (extension == QLatin1String("gif"))
        return QByteArrayLiteral("image/gif");
    if (extension == QLatin1String("webp"))
        return QByteArrayLiteral("image/webp");
    return QByteArrayLiteral("application/octet-stream");
}

// One file name the server itself made: letters, digits, "_", "-" and one extension.
bool isSafeFileName(const QString &name)
{
    // The first character must be a letter or digit and exactly one dot is allowed, so no path
    // separator or parent folder can get through: "logo_ff.png" matches, "../logo.png" and
    // "a.b.png" do not. Names built by saveUpload must keep fitting this pattern, or fileOf will
    // not find them.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]*\\.[A-Za-z0-9]+$"));
    return pattern.match(name).hasMatch();
}

// The state shared by the routes of one server.
class SettingsState final
{
public:
    // Keeps a reference, not a copy, so the server has to outlive this state and the route
    // handlers that hold it.
    explicit SettingsState(StandinServer &server)
        : m_server(server)
    {
    }

    bool legacyOnly() const { return m_server.options().legacySettingsOnly; }

    QSqlDatabase database() const { return m_server.database(); }

    // An empty list means either no rows or a failed query. The error text is written only on
    // failure, so callers pass in an empty string and check it afterwards.
    QList<QJsonObject> all(QString *error) const
    {
        QList<QJsonObject> records;
        QSqlQuery query(database());
        if (!ResourceSql::run(query,
                QStringLiteral("SELECT id, variable_name, user_interface_label, variable_value"
                               " FROM shop_settings ORDER BY id"),
                {})) {
            *error = query.lastError().text();
            return records;
        }
        while (query.next())
            records.append(recordOf(query));
        return records;
    }

    // No value comes back both for an unknown name and for a failed query; only the error text
    // tells the two apart.
    std::optional<QJsonObject> find(const QString &name, QString *error) const
    {
        QSqlQuery query(database());
        if (!ResourceSql::run(query,
                QStringLiteral("SELECT id, variable_name, user_interface_label, variable_value"
                               " FROM shop_settings WHERE variable_name = ?"),
                { name })) {
            *error = query.lastError().text();
            return std::nullopt;
        }
        if (!query.next())
            return std::nullopt;
        return recordOf(query);
    }

    // Writes the value, adding the setting (labelled with its name) when it is new.
    std::optional<QJsonObject> store(const QString &name, const QString &value, QString *error) const
    {
        // One statement both adds and updates, which needs a unique constraint on variable_name.
        // On a conflict only the value and the time change, so an existing row keeps its id and
        // its label. A null QString is bound as NULL, which COALESCE turns into empty text;
        // excluded.variable_value is that converted value, so the update branch needs no COALESCE
        // of its own.
        QSqlQuery query(database());
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO shop_settings (variable_name, user_interface_label,"
                               " variable_value, updated_at) VALUES (?, ?, COALESCE(?, ''), ?)"
                               " ON CONFLICT(variable_name) DO UPDATE SET"
                               " variable_value = excluded.variable_value,"
                               " updated_at = excluded.updated_at"),
                { name, name, value, ResourceSql::nowText() })) {
            *error = query.lastError().text();
            return std::nullopt;
        }
        // Reads the row back so that the caller gets the id and label the table really holds, not
        // the ones offered for a new row.
        return find(name, error);
    }

    // The folder that holds uploaded files, created on first use.
    QString uploadsFolder()
    {
        QString root = m_server.options().dataFolder;
        // Without a configured data folder the files go to a temporary one. It is made once and
        // kept, so that an upload and the later request for it use the same folder.
        if (root.isEmpty()) {
            if (!m_scratch)
                m_scratch = std::make_unique<QTemporaryDir>();
            root = m_scratch->path();
        }
        const QString folder = QDir(root).filePath(ShopSettingsRoutes::uploadsFolderName());
        // Succeeds as well when the folder is already there, so it can run on every call. fileOf
        // relies on it, since canonicalFilePath gives an empty path for a folder that does not
        // exist.
        QDir().mkpath(folder);
        return folder;
    }

    // Keeps the bytes under a name the server makes; the address it is served at, or none.
    std::optional<QString> saveUpload(const QString &prefix, const QString &extension, const QByteArray &bytes)
    {
        // The random number is written in hexadecimal, so the prefix "logo", the number 255 and
        // "png" give "logo_ff.png". A fresh name for each upload leaves the previous picture
        // untouched until its setting has been changed.
        const QString name
            = prefix + u'_' + QString::number(QRandomGenerator::global()->generate64(), 16) + u'.' + extension;
        // QSaveFile writes to a temporary file and puts it under the final name only in commit. If
        // opening or writing fails, the function returns before that and no partial picture
        // appears at the address.
        QSaveFile file(QDir(uploadsFolder()).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return std::nullopt;
        return kUploadsPrefix + name;
    }

    // The stored file of an address this server handed out; empty for any other address.
    QString fileOf(const QString &address)
    {
        // A setting can hold whatever text was stored in it, so the value is not taken to be an
        // upload address until the prefix and the name have been checked.
        if (!address.startsWith(kUploadsPrefix))
            return {};
        const QString name = address.mid(kUploadsPrefix.size());
        if (!isSafeFileName(name))
            return {};
        // The folder is resolved first, so that a link somewhere in its own path does not upset
        // the comparison below. The file's resolved path must then equal folder plus name; an
        // entry that is a link to another place differs and is refused.
        const QString folder = QFileInfo(uploadsFolder()).canonicalFilePath();
        const QFileInfo info(QDir(folder).filePath(name));
        if (!info.exists() || info.canonicalFilePath() != QDir(folder).filePath(name))
            return {};
        return info.canonicalFilePath();
    }

private:
    // Reads columns by position, so the SELECT lists in all and find must both keep the order id,
    // name, label, value.
    static QJsonObject recordOf(const QSqlQuery &query)
    {
        return QJsonObject {
            { QStringLiteral("id"), query.value(0).toLongLong() },
            { QStringLiteral("variable_name"), query.value(1).toString() },
            { QStringLiteral("user_interface_label"), query.value(2).toString() },
            { QStringLiteral("variable_value"), query.value(3).toString() },
        };
    }

    StandinServer &m_server;
    // Stays null while a data folder is configured. Otherwise it owns the temporary folder, which
    // QTemporaryDir deletes with its contents when the state is destroyed.
    std::unique_ptr<QTemporaryDir> m_scratch;
};

using State = std::shared_ptr<SettingsState>;

// In legacy mode the list, get and put routes for single settings stay registered but answer with
// this 404, as if they did not exist. The shop object, logo and upload routes do not check the
// mode.
QHttpServerResponse endpointMissing()
{
    return JsonReply::notFound(QStringLiteral("ไม่พบ"));
}

// The older server's single object: its fixed members, the address as "shop_address" and the
// points per unit as a number.
QJsonObject legacyObject(const QList<QJsonObject> &records)
{
    // Only settings that have a row appear, and names outside the fixed set, such as "vat_rate",
    // are skipped.
    QJsonObject shop;
    for (const QJsonObject &record : records) {
        const QString name = record.value(QStringLiteral("variable_name")).toString();
        const QString value = record.value(QStringLiteral("variable_value")).toString();
        // putLegacy makes the opposite change of name, so the two must stay in step.
        if (name == QLatin1String("address")) {
            shop.insert(QStringLiteral("shop_address"), value);
        } else if (name == QLatin1String("points_per_unit")) {
            // The table holds text, so "1" becomes the number 1. Text that does not parse is
            // passed on as it is instead of turning into 0.
            bool ok = false;
            const double number = value.toDouble(&ok);
            shop.insert(name, ok ? QJsonValue(number) : QJsonValue(value));
        } else if (name == QLatin1String("shop_name") || name == QLatin1String("shop_phone_number")
            || name == QLatin1String("language") || name == QLatin1String("logo_url")
            || name == QLatin1String("tax_id")) {
            shop.insert(name, value);
        }
    }
    return shop;
}

// Turns a member of the older object into the text form the table keeps, so that clients may send
// numbers and booleans as well as strings.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // The shortest text that reads back as the same number: 1 gives "1" and 0.1 gives "0.1". The
    // default of six significant digits would lose part of 1234567.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    // A QJsonDocument holds only an array or an object, so the value is wrapped in an array and
    // the outer brackets are cut off again: {"a":1} is written as [{"a":1}] and stored as {"a":1}.
    // A JSON null ends up as the text "null".
    return QString::fromUtf8(QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QHttpServerResponse listSettings(const State &state, const RequestContext &ctx)
{
    if (state->legacyOnly())
        return endpointMissing();
    QString error;
    const QList<QJsonObject> records = state->all(&error);
    if (!error.isEmpty())
        return databaseFailure(error);
    // Stays an empty array, still answered as a success, when there are no rows or none that the
    // caller's role may read.
    QJsonArray data;
    for (const QJsonObject &record : records) {
        // A setting this role may not read is left out of the list, as if the shop had none.
        if (ctx.hasAnyRole(AccessRules::settingReaders(record.value(QStringLiteral("variable_name")).toString())))
            data.append(record);
    }
    return JsonReply::success(data);
}

QHttpServerResponse getSetting(const State &state, const RequestContext &ctx)
{
    if (state->legacyOnly())
        return endpointMissing();
    QString error;
    const std::optional<QJsonObject> record = state->find(ctx.param(QStringLiteral("name")), &error);
    // Checked before the missing record, because a failed query also returns none and would
    // otherwise be answered as a 404.
    if (!error.isEmpty())
        return databaseFailure(error);
    if (!record)
        return JsonReply::notFound(QStringLiteral("ไม่พบการตั้งค่า"));
    return JsonReply::success(*record);
}

QHttpServerResponse putSetting(const State &state, const RequestContext &ctx)
{
    if (state->legacyOnly())
        return endpointMissing();
    const std::optional<QJsonObject> body = ctx.jsonBody();
    // A missing or unusable body gives a null value and an absent member an undefined one. Neither
    // is a string, so the single check below covers both.
    const QJsonValue value = body ? body->value(QStringLiteral("variable_value")) : QJsonValue();
    // Stricter than the older object: "7" is accepted but the number 7 is refused, while putLegacy
    // would convert it.
    if (!value.isString())
        return JsonReply::validationFailed(
            { { QStringLiteral("variable_value"), { QStringLiteral("variable_value ต้องเป็นข้อความ") } } });
    // A name without a row is not an error here, since store adds it as a new setting.
    QString error;
    const std::optional<QJsonObject> record = state->store(ctx.param(QStringLiteral("name")), value.toString(), &error);
    if (!record)
        return databaseFailure(error);
    return JsonReply::success(*record);
}

// Answers in both modes, with the bare object as the whole reply.
QHttpServerResponse getLegacy(const State &state, const RequestContext &)
{
    QString error;
    const QList<QJsonObject> records = state->all(&error);
    if (!error.isEmpty())
        return databaseFailure(error);
    return JsonReply::object(legacyObject(records));
}

QHttpServerResponse putLegacy(const State &state, const RequestContext &ctx)
{
    const std::optional<QJsonObject> body = ctx.jsonBody();
    if (!body)
        return JsonReply::badRequest(QStringLiteral("ข้อมูลที่ส่งต้องเป็นออบเจ็กต์ JSON"));
    QString error;
    // Each member becomes a setting of its own: {"shop_address":"A","points_per_unit":2} writes
    // "A" to "address" and "2" to "points_per_unit". Members outside the older fixed set are
    // stored too, though the reply leaves them out.
    for (auto it = body->constBegin(); it != body->constEnd(); ++it) {
        const QString name = it.key() == QLatin1String("shop_address") ? QStringLiteral("address") : it.key();
        if (!state->store(name, textOf(it.value()), &error))
            return databaseFailure(error);
    }
    // Everything is read again, so the reply also carries the members the client did not send. An
    // empty object therefore changes nothing and returns the current shop.
    const QList<QJsonObject> records = state->all(&error);
    if (!error.isEmpty())
        return databaseFailure(error);
    return JsonReply::object(legacyObject(records));
}

// The picture of a multipart upload under the given field, or the answer refusing it.
struct PictureUpload
{
    // Lower case and without the dot, as pictureExtension returns it; it goes into the stored file
    // name unchanged.
    QString extension;
    QByteArray bytes;
};

// The result is inverted: no value means success and a filled picture, while a value is the
// finished refusal that the caller must send.
std::optional<QHttpServerResponse> readPicture(
    const RequestContext &ctx, const QByteArray &field, PictureUpload *picture)
{
    for (const FormPart &part : parseMultipart(ctx)) {
        // A plain form field of the same name has no file name and is passed over. The first part
        // that has one decides the outcome, and later parts are not looked at.
        if (part.name != field || part.fileName.isEmpty())
            continue;
        const std::optional<QString> extension = pictureExtension(part.fileName);
        if (!extension)
            return JsonReply::badRequest(QStringLiteral("Invalid file type. Allowed: jpg, jpeg, png, gif, webp"));
        if (part.body.size() > kMaxUploadBytes)
            return JsonReply::badRequest(QStringLiteral("ไฟล์มีขนาดใหญ่เกิน 5 MB"));
        *picture = PictureUpload { *extension, part.body };
        return std::nullopt;
    }
    // Reached when no part qualified, which includes a body that yielded no parts at all.
    return JsonReply::badRequest(QStringLiteral("ไม่พบไฟล์ในฟิลด์ ") + QString::fromLatin1(field));
}

// Does nothing when there was no record or when its value is not the address of an existing
// upload, so callers can pass on whatever find returned.
void removeStoredFile(const State &state, const std::optional<QJsonObject> &record)
{
    if (!record)
        return;
    const QString file = state->fileOf(record->value(QStringLiteral("variable_value")).toString());
    if (!file.isEmpty())
        QFile::remove(file);
}

QHttpServerResponse uploadLogo(const State &state, const RequestContext &ctx)
{
    PictureUpload picture;
    if (std::optional<QHttpServerResponse> refusal = readPicture(ctx, "logo", &picture))
        return std::move(*refusal);
    QString error;
    // Must be read before store overwrites the row, as this is the only trace of the old file's
    // address.
    const std::optional<QJsonObject> previous = state->find(kLogo, &error);
    // The file is written before the setting, so the setting never names a picture that failed to
    // save.
    const std::optional<QString> address = state->saveUpload(kLogo, picture.extension, picture.bytes);
    if (!address)
        return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("บันทึกไฟล์ไม่สำเร็จ"));
    std::optional<QJsonObject> record = state->store(kLogo, *address, &error);
    if (!record)
        return databaseFailure(error);
    // The old file goes only once the setting points to the new one, so a failed store leaves the
    // current logo in place. The comparison keeps the file just saved from being deleted should
    // both addresses be the same.
    if (previous && previous->value(QStringLiteral("variable_value")).toString() != *address)
        removeStoredFile(state, previous);
    // Added to the reply only: the client finds the address under both "variable_value" and
    // "logo_url", and the table is not touched.
    record->insert(QStringLiteral("logo_url"), *address);
    return JsonReply::object(QJsonObject { { QStringLiteral("success"), true },
        { QStringLiteral("message"), QStringLiteral("อัปโหลดโลโก้สำเร็จ") }, { QStringLiteral("data"), *record } });
}

QHttpServerResponse deleteLogo(const State &state, const RequestContext &)
{
    QString error;
    // Has to come before the value is cleared, for the file to be found afterwards.
    const std::optional<QJsonObject> previous = state->find(kLogo, &error);
    // The null string is stored as empty text, so the row stays with its id and label. Deleting
    // twice succeeds: the second time the value leads to no file.
    if (!state->store(kLogo, QString(), &error))
        return databaseFailure(error);
    removeStoredFile(state, previous);
    return JsonReply::done(QStringLiteral("ลบโลโก้สำเร็จ"));
}

// Only saves the picture and returns its address. No setting is written and no earlier image is
// removed, so recording the address is left to the client.
QHttpServerResponse uploadCustomerScreenImage(const State &state, const RequestContext &ctx)
{
    PictureUpload picture;
    if (std::optional<QHttpServerResponse> refusal = readPicture(ctx, "image", &picture))
        return std::move(*refusal);
    const std::optional<QString> address
        = state->saveUpload(QStringLiteral("customer_screen"), picture.extension, picture.bytes);
    if (!address)
        return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("บันทึกไฟล์ไม่สำเร็จ"));
    return JsonReply::success(QJsonObject { { QStringLiteral("image_url"), *address } });
}

QHttpServerResponse serveUpload(const State &state, const RequestContext &ctx)
{
    // Rebuilding the full address sends the requested name through the same checks in fileOf as a
    // stored one.
    const QString file = state->fileOf(kUploadsPrefix + ctx.param(QStringLiteral("file")));
    QFile source(file);
    // An empty path is tested first, so open is tried only for a file that fileOf has resolved.
    // Both cases get the same 404.
    if (file.isEmpty() || !source.open(QIODevice::ReadOnly))
        return JsonReply::notFound(QStringLiteral("ไม่พบไฟล์"));
    return QHttpServerResponse(mimeTypeOf(file), source.readAll());
}

} // namespace

// Built on the first call and then shared by reference. All values are text, including numbers,
// switches and the JSON of "customer_screen_config"; switches use either "true" or "enabled" and
// "disabled", so the spelling depends on the setting.
const QList<ShopSettingsRoutes::Seed> &ShopSettingsRoutes::defaults()
{
    static const QList<Seed> seeds {
        { QStringLiteral("shop_name"), QStringLiteral("ชื่อร้าน"), QStringLiteral("ร้านเดโม") },
        { QStringLiteral("address"), QStringLiteral("ที่อยู่"), QStringLiteral("99 ถนนสุขุมวิท กรุงเทพฯ 10110") },
        { QStringLiteral("shop_phone_number"), QStringLiteral("เบอร์โทรศัพท์"), QStringLiteral("021234567") },
        { QStringLiteral("language"), QStringLiteral("ภาษา"), QStringLiteral("thai") },
        { QStringLiteral("logo_url"), QStringLiteral("URL รูปโลโก้"), QString() },
        { QStringLiteral("tax_id"), QStringLiteral("เลขประจำตัวผู้เสียภาษี"), QStringLiteral("0105551234567") },
        { QStringLiteral("vat_rate"), QStringLiteral("อัตราภาษีมูลค่าเพิ่ม (%)"), QStringLiteral("7") },
        { QStringLiteral("price_includes_tax"), QStringLiteral("ราคารวมภาษีแล้ว"), QStringLiteral("true") },
        { QStringLiteral("points_per_unit"), QStringLiteral("คะแนนต่อหน่วย"), QStringLiteral("1") },
        { QStringLiteral("qr_code_mode"), QStringLiteral("โหมด QR Code"), QStringLiteral("promptpay") },
        { QStringLiteral("front_qr_payment"), QStringLiteral("QR ชำระเงินหน้าจอ"), QStringLiteral("disabled") },
        { QStringLiteral("enable_qr_print"), QStringLiteral("พิมพ์ QR ในใบเสร็จ"), QStringLiteral("disabled") },
        { QStringLiteral("listen_line_notification"), QStringLiteral("รับแจ้งเตือนการชำระเงิน"),
            QStringLiteral("disabled") },
        { QStringLiteral("worker_mode"), QStringLiteral("โหมดพนักงาน"), QStringLiteral("disabled") },
        { QStringLiteral("show_bom"), QStringLiteral("แสดง BOM"), QStringLiteral("disabled") },
        { QStringLiteral("cart_check_promotion_product"), QStringLiteral("ตรวจโปรโมชันในตะกร้า"),
            QStringLiteral("disabled") },
        { QStringLiteral("instant_stock_mode"), QStringLiteral("ตัดสต็อกทันที"), QStringLiteral("enabled") },
        { QStringLiteral("show_pos_stock"), QStringLiteral("แสดงสต็อกหน้าขาย"), QStringLiteral("disabled") },
        { QStringLiteral("lock_zero_product"), QStringLiteral("ล็อกสินค้าที่หมดสต็อก"), QStringLiteral("disabled") },
        { QStringLiteral("cafe_mode"), QStringLiteral("โหมดคาเฟ่"), QStringLiteral("disabled") },
        { QStringLiteral("log_dubious"), QStringLiteral("บันทึกรายการน่าสงสัย"), QStringLiteral("disabled") },
        { QStringLiteral("use_quotation"), QStringLiteral("ใช้ใบเสนอราคา"), QStringLiteral("disabled") },
        { QStringLiteral("scale_prefix"), QStringLiteral("รหัสนำหน้าบาร์โค้ดตาชั่ง"), QStringLiteral("21") },
        { QStringLiteral("customer_screen_config"), QStringLiteral("ตั้งค่าจอลูกค้า"),
            QStringLiteral("{\"time\":\"30\",\"type\":\"picture\",\"url\":\"\"}") },
    };
    return seeds;
}

// A single existing row is enough to skip seeding and report success. Defaults added or changed
// later therefore do not reach a table that already has settings.
bool ShopSettingsRoutes::seed(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT COUNT(*) FROM shop_settings"), {}) || !query.next()) {
        *error = query.lastError().text();
        return false;
    }
    if (query.value(0).toLongLong() > 0)
        return true;
    // All rows go in together or not at all. Without the transaction a failure halfway would leave
    // some rows behind, and the next run would count them and never add the rest.
    db.transaction();
    const QString now = ResourceSql::nowText();
    for (const Seed &seed : defaults()) {
        // "logo_url" has a null default, which COALESCE stores as empty text, just as in
        // SettingsState::store.
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO shop_settings (variable_name, user_interface_label,"
                               " variable_value, updated_at) VALUES (?, ?, COALESCE(?, ''), ?)"),
                { seed.name, seed.label, seed.value, now })) {
            *error = query.lastError().text();
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

// Lets other code write a setting without a request, through the same upsert the routes use. The
// short-lived state costs little, as storing never creates the temporary folder.
bool ShopSettingsRoutes::store(StandinServer &server, const QString &name, const QString &value, QString *error)
{
    const SettingsState state(server);
    return state.store(name, value, error).has_value();
}

void ShopSettingsRoutes::install(StandinServer &server)
{
    // Every handler captures a copy of this pointer, so the state lives as long as any of them.
    // Sharing one state matters for the temporary folder: with separate ones, serveUpload would
    // look in a different place from where the uploads were saved.
    const State state = std::make_shared<SettingsState>(server);
    Router &router = server.router();
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/settings"),
        [state](const RequestContext &ctx) -> QHttpServerResponse { return listSettings(state, ctx); });
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/settings/:name"),
        [state](const RequestContext &ctx) -> QHttpServerResponse { return getSetting(state, ctx); });
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/settings/:name"),
        [state](const RequestContext &ctx) -> QHttpServerResponse { return putSetting(state, ctx); });
    // The fixed "shop" also fits the ":name" pattern registered above, as does "logo" below, so
    // these handlers depend on the router choosing the literal path. Taking the first match would
    // look up a setting called "shop" instead.
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/settings/shop"),
        [state](const RequestContext &ctx) -> QHttpServerResponse { return getLegacy(state, ctx); });
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/settings/shop"),
        [state](const RequestContext &ctx) -> QHttpServerResponse { return putLegacy(state, ctx); });
    router.addRoute(HttpMethod::Put, QStringLiteral("/api/settings/logo"),
        [state](const RequestContext &ctx) -> QHttpServerResponse { return uploadLogo(state, ctx); });
    router.addRoute(HttpMethod::Delete, QStringLiteral("/api/settings/logo"),
        [state](const RequestContext &ctx) -> QHttpServerResponse { return deleteLogo(state, ctx); });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/settings/customer-screen/upload"),
        [state](const RequestContext &ctx) -> QHttpServerResponse { return uploadCustomerScreenImage(state, ctx); });
    // The one route here registered as public; the others take the default access of addRoute.
    router.addRoute(
        HttpMethod::Get, QStringLiteral("/uploads/:file"),
        [state](const RequestContext &ctx) -> QHttpServerResponse { return serveUpload(state, ctx); },
        RouteAccess::Public);
}

} // namespace standin
