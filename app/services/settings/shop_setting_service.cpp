/*
 * Reads and writes the shop's settings on servers of two kinds: one with a record for each setting
 * under "/settings", and an older one with a single object at "/settings/shop". The public methods
 * start static coroutines that work on their own copy of the service. A 404 sends a read or an
 * update to the older form, where numberLiterals and legacyValueText turn the object's members
 * into setting texts. The picture methods share imagePart, refusalOf and throwRefusal. The logo's
 * value is cached in StorageService when read by name, and dropped once the logo is replaced or
 * deleted.
 */
#include "services/settings/shop_setting_service.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/answer_shape.h"
#include "services/api/api_exceptions.h"
#include "services/storage/storage_service.h"
#include "utils/number_format.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace {

const core::Logger kLog { QStringLiteral("ShopSettingService") };
const QString kLogo = QStringLiteral("logo");
const QString kVariable = QStringLiteral("variable: ");
const QString kNewApiMissing = QStringLiteral("API ใหม่ยังไม่มี");
const QString kUseFallback = QStringLiteral("ใช้ fallback method");

// An exception_ptr can only be examined by throwing it again; both handlers answer, so nothing
// escapes. `failure` must not be null, which the callers ensure by filling it in their catch
// blocks.
bool isNotFound(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiFailure &apiFailure) {
        return apiFailure.statusCode() == 404;
    } catch (...) {
        return false;
    }
}

// ---- The older server's values -------------------------------------------------------------

void skipBlanks(const QByteArray &text, qsizetype &at)
{
    // These four bytes are all the white space JSON allows between tokens. `at` is moved in place,
    // whereas skipString and skipValue return the new position.
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
}

// Moves past a string whose opening quote is at `at`; answers the position after its closing quote.
qsizetype skipString(const QByteArray &text, qsizetype at)
{
    // Starts behind the opening quote. A backslash skips the byte after it as well, so \" does not
    // end the string. Without a closing quote the result is the text's size or one more, which is
    // why callers test with >= and not ==.
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            return at + 1;
    }
    return at;
}

// Answers the position just after the value at `at`, which must be the value's first byte.
// Strings, bracketed values and bare words each have their own way of ending.
qsizetype skipValue(const QByteArray &text, qsizetype at)
{
    if (at >= text.size())
        return at;
    if (text[at] == '"')
        return skipString(text, at);
    if (text[at] == '{' || text[at] == '[') {
        int depth = 0;
        while (at < text.size()) {
            const char c = text[at];
            // Strings are jumped over whole, so a bracket inside a text is not counted. In
            // [1,{"a":"}"}], the result is the position of the last comma.
            if (c == '"') {
                at = skipString(text, at);
                continue;
            }
            // The depth is lowered only when a closing bracket was seen, because && stops before
            // it otherwise. Both bracket kinds share one counter, which is enough for text known
            // to be valid.
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return at + 1;
            ++at;
        }
        return at;
    }
    // A number, true, false or null has no end mark of its own and runs up to the next comma,
    // closing bracket or blank.
    while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' && text[at] != ' '
        && text[at] != '\n' && text[at] != '\r' && text[at] != '\t')
        ++at;
    return at;
}

// The literal text of each top-level member of a JSON object text whose value is a number, as the
// server wrote it: the parsed value alone cannot tell 1 from 1.0. The text is already known to be
// a valid JSON object.
QHash<QString, QByteArray> numberLiterals(const QByteArray &text)
{
    QHash<QString, QByteArray> literals;
    qsizetype at = 0;
    skipBlanks(text, at);
    if (at >= text.size() || text[at] != '{')
        return literals;
    ++at;
    // Each round reads one key, its colon and its value, and goes on only after a comma. An empty
    // object leaves at the first test, as no quote follows the brace.
    while (true) {
        skipBlanks(text, at);
        if (at >= text.size() || text[at] != '"')
            return literals;
        const qsizetype keyEnd = skipString(text, at);
        // The key is cut out with its quotes and parsed inside a one-element array, so escapes are
        // decoded and the key matches the name looked up later.
        const QJsonArray keyHolder = QJsonDocument::fromJson('[' + text.mid(at, keyEnd - at) + ']').array();
        const QString key = keyHolder.isEmpty() ? QString() : keyHolder.first().toString();
        at = keyEnd;
        skipBlanks(text, at);
        if (at >= text.size() || text[at] != ':')
            return literals;
        ++at;
        skipBlanks(text, at);
        const qsizetype valueStart = at;
        at = skipValue(text, at);
        const QByteArray literal = text.mid(valueStart, at - valueStart);
        // In JSON only a number begins with a minus or a digit. {"a":"x","b":1.0} therefore gives
        // one entry, b with "1.0". A number that repeats a key replaces the earlier one.
        if (!literal.isEmpty() && (literal[0] == '-' || (literal[0] >= '0' && literal[0] <= '9')))
            literals.insert(key, literal);
        skipBlanks(text, at);
        if (at >= text.size() || text[at] != ',')
            return literals;
        ++at;
    }
}

// A member of the older server's object as a setting's text: a text unchanged, a whole number as
// written ("123"), a number written with a fraction or exponent in its shortest decimal form with
// at least one decimal ("1.0", "1.5"), true and false as words.
QString legacyValueText(const QJsonValue &value, const QByteArray &literal)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // The digits are passed on untouched, so a whole number too long for a double, such as
        // 12345678901234567891, loses none of them.
        if (!literal.isEmpty() && !literal.contains('.') && !literal.contains('e') && !literal.contains('E'))
            return QString::fromLatin1(literal);
        // Also taken when no literal was found for the member.
        return numfmt::formatShortest(value.toDouble());
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Null and absent values end here; _getFallbackShopSettings leaves them out before calling.
    default:
        return {};
    }
}

// ---- Answers -------------------------------------------------------------------------------

ShopSettings settingOf(const ApiResponse &answer, const QString &context)
{
    // `context` only names the record in error texts. "data" must be an object, or the reader's
    // failure goes to the caller.
    const QJsonObject body = AnswerShape::accepted(answer, context);
    return ShopSettings::fromJson(core::JsonReader(body, context).requireObject(QStringLiteral("data")));
}

QList<ShopSettings> settingsOf(const ApiResponse &answer)
{
    const QJsonObject body = AnswerShape::accepted(answer, QStringLiteral("/settings"));
    QList<ShopSettings> settings;
    for (const QJsonValue &element :
        core::JsonReader(body, QStringLiteral("settings")).requireArray(QStringLiteral("data"))) {
        // One element of the wrong kind fails the whole list, so a caller does not receive a
        // shortened one.
        if (!element.isObject())
            throw core::JsonError(QStringLiteral("JSON field \"settings.data\": an element is not an object"));
        settings.append(ShopSettings::fromJson(element.toObject()));
    }
    return settings;
}

// The server's own words when it answered {"success": false, ...}; none for any other JSON
// object. An answer that is no JSON object at all is a failure of its own (core::JsonError).
std::optional<QString> refusalOf(const ApiResponse &answer, const QString &fallbackText)
{
    if (!answer.isJsonObject())
        throw core::JsonError(QStringLiteral("The answer of a picture change is not a JSON object"));
    const QJsonObject body = answer.object();
    const QJsonValue success = body.value(QStringLiteral("success"));
    // Only the JSON flag false is a refusal. A missing "success", or one of another type, is let
    // through as no refusal.
    if (!success.isBool() || success.toBool())
        return std::nullopt;
    return AnswerShape::refusalText(body, fallbackText);
}

// The server refused a picture change: its own words reach the user unchanged.
[[noreturn]] void throwRefusal(const QString &op, const QString &refusal)
{
    // The picture methods call this after their try block, so the AppError does not pass through
    // their own catch and handleError.
    kLog.failure(QStringLiteral("Server refused in ") + op + QStringLiteral(": ") + refusal);
    throw AppError(refusal);
}

// The content type of an upload from its file name's extension; throws for any other kind.
QByteArray settingImageContentType(const QString &fileName)
{
    // Takes what follows the last dot, in lower case: "Logo.PNG" gives "png". A name without a dot
    // gives an empty extension and is rejected. The file's bytes are not looked at.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QByteArrayLiteral("image/jpeg");
    if (extension == QLatin1String("png"))
        return QByteArrayLiteral("image/png");
    if (extension == QLatin1String("gif"))
        return QByteArrayLiteral("image/gif");
    if (extension == QLatin1String("webp"))
        return QByteArrayLiteral("image/webp");
    throw AppError(QStringLiteral("Invalid file type. Allowed: jpg, jpeg, png, gif, webp"));
}

MultipartField imagePart(const QString &field, const PickedFile &file)
{
    // Done before any reading, so a file of another kind is rejected without being opened.
    const QByteArray contentType = settingImageContentType(file.name);
    QByteArray bytes;
    // Bytes already in memory win over the path, which is opened only when there are none.
    if (file.bytes) {
        bytes = *file.bytes;
    } else {
        QFile source(file.path);
        if (!source.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("Cannot read the file: ") + source.errorString());
        bytes = source.readAll();
    }
    return MultipartField::file(field, file.name, std::move(bytes), contentType);
}

} // namespace

ShopSettingService::ShopSettingService()
    : BaseApiService(kLog.className())
{
}

// ---- Public operations ---------------------------------------------------------------------

QCoro::Task<QList<ShopSettings>> ShopSettingService::getAllShopSettings() const
{
    // `*this` is copied into the coroutine's parameter, so the running task does not depend on the
    // service object it was started from. The other public methods do the same, which is why the
    // coroutines are static and work through `self`.
    return runGetAllSettings(*this);
}

QCoro::Task<ShopSettingsAnswer> ShopSettingService::fetchAllShopSettings() const
{
    return runGetAll(*this);
}

QCoro::Task<ShopSettings> ShopSettingService::getShopSettingByName(QString name) const
{
    return runGetByName(*this, std::move(name));
}

QCoro::Task<ShopSettings> ShopSettingService::updateShopSettingByName(QString name, QString value) const
{
    return runUpdate(*this, std::move(name), std::move(value));
}

QCoro::Task<QJsonObject> ShopSettingService::uploadLogo(PickedFile file) const
{
    return runUploadLogo(*this, std::move(file));
}

QCoro::Task<QJsonObject> ShopSettingService::deleteLogo() const
{
    return runDeleteLogo(*this);
}

QCoro::Task<QString> ShopSettingService::uploadCustomerScreenImage(PickedFile file) const
{
    return runUploadCustomerScreenImage(*this, std::move(file));
}

// ---- Reading -------------------------------------------------------------------------------

QCoro::Task<QList<ShopSettings>> ShopSettingService::runGetAllSettings(ShopSettingService self)
{
    // Only the list is passed on; the flag marking built-in defaults is available through
    // fetchAllShopSettings.
    const ShopSettingsAnswer answer = co_await runGetAll(std::move(self));
    co_return answer.settings;
}

QCoro::Task<ShopSettingsAnswer> ShopSettingService::runGetAll(ShopSettingService self)
{
    const QString op = QStringLiteral("ดึงรายการ Shop Settings");
    // Carries the failure out of the catch block, because C++ does not allow co_await inside a
    // handler and the fallback has to be awaited.
    std::exception_ptr failure;
    try {
        self.logOperation(QStringLiteral("กำลังดึงรายการ Shop Settings ทั้งหมด"));
        const ApiResponse answer = co_await self.get(QStringLiteral("/settings"));
        // Reading the records happens inside the try too, so a malformed answer is handled like a
        // failed request.
        co_return ShopSettingsAnswer { settingsOf(answer), false };
    } catch (...) {
        BaseApiService::rethrowIfOwnerGone();
        failure = std::current_exception();
    }
    // Only a 404 is taken as a sign of the older server. Any other failure is reported and
    // rethrown, so a passing fault does not bring up older data or defaults.
    if (isNotFound(failure)) {
        self.logOperation(kNewApiMissing, kUseFallback);
        co_return co_await _getFallbackShopSettings(self);
    }
    self.handleError(failure, op);
    std::rethrow_exception(failure);
}

QCoro::Task<ShopSettingsAnswer> ShopSettingService::_getFallbackShopSettings(ShopSettingService self)
{
    // The older server's members, in the order the records are made.
    struct LegacyField
    {
        QString member;
        QString name;
        QString label;
    };
    // Pairs each member with its setting name and label. They differ in one place, "shop_address"
    // becoming "address"; _updateShopSettingFallback makes the reverse change.
    static const QList<LegacyField> fields {
        { QStringLiteral("shop_name"), QStringLiteral("shop_name"), QStringLiteral("shop name") },
        { QStringLiteral("shop_address"), QStringLiteral("address"), QStringLiteral("address") },
        { QStringLiteral("shop_phone_number"), QStringLiteral("shop_phone_number"), QStringLiteral("phone number") },
        { QStringLiteral("language"), QStringLiteral("language"), QStringLiteral("language") },
        { QStringLiteral("logo_url"), QStringLiteral("logo_url"), QStringLiteral("logo picture URL") },
        { QStringLiteral("tax_id"), QStringLiteral("tax_id"), QStringLiteral("tax ID") },
        { QStringLiteral("points_per_unit"), QStringLiteral("points_per_unit"), QStringLiteral("points per unit") },
    };

    QList<ShopSettings> settings;
    try {
        self.logOperation(QStringLiteral("ใช้ Fallback API"), QStringLiteral("เรียก /settings/shop"));
        const ApiResponse answer = co_await self.get(QStringLiteral("/settings/shop"));
        if (answer.isJsonObject()) {
            const QJsonObject body = answer.object();
            const QHash<QString, QByteArray> literals = numberLiterals(answer.rawBody);
            for (const LegacyField &field : fields) {
                // Null and absent members make no record, and ids count the records made. If
                // "shop_address" is absent, the phone number gets id 2.
                const QJsonValue value = body.value(field.member);
                if (value.isNull() || value.isUndefined())
                    continue;
                settings.append(ShopSettings(static_cast<int>(settings.size()) + 1, field.name, field.label,
                    legacyValueText(value, literals.value(field.member))));
            }
        }
    } catch (const std::exception &e) {
        // A failure ends as a warning, because the defaults below can still be answered.
        kLog.warning(QStringLiteral("Fallback API failed, using the default settings: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        kLog.warning(QStringLiteral("Fallback API failed, using the default settings"));
    }
    // Reached with nothing after a failed request, an answer that is no object, or an object with
    // none of the listed members. The flag true tells the caller that these values did not come
    // from the server.
    if (settings.isEmpty())
        co_return ShopSettingsAnswer { _getDefaultShopSettings(), true };
    self.logSuccess(QStringLiteral("ดึงข้อมูลจาก Fallback API สำเร็จ"), QString::number(settings.size()));
    co_return ShopSettingsAnswer { settings, false };
}

QCoro::Task<ShopSettings> ShopSettingService::runGetByName(ShopSettingService self, QString name)
{
    const QString op = QStringLiteral("ดึงข้อมูล Shop Setting ") + name;
    // Only the name "logo" uses the cache; "logo_url" is read like other settings.
    const bool isLogo = name == kLogo;
    if (isLogo) {
        // A cached logo is answered without a request, under id 0, so a change made elsewhere is
        // not seen while the entry exists.
        if (const std::optional<QString> cached = StorageService::getLogoCache()) {
            self.logOperation(QStringLiteral("ใช้ logo จาก cache"));
            co_return ShopSettings(0, kLogo, QStringLiteral("Logo"), *cached);
        }
    }

    std::exception_ptr failure;
    try {
        self.logOperation(QStringLiteral("กำลังดึงข้อมูล Shop Setting"), QString(kVariable + name));
        const ApiResponse answer = co_await self.get(QStringLiteral("/settings/") + segment(name));
        const ShopSettings setting = settingOf(answer, QStringLiteral("setting"));
        // An empty value is not stored, so the next read asks the server again.
        if (isLogo && !setting.variableValue().isEmpty())
            StorageService::saveLogoCache(setting.variableValue());
        co_return setting;
    } catch (...) {
        BaseApiService::rethrowIfOwnerGone();
        failure = std::current_exception();
    }
    // Anything but a 404 ends here; a 404 may mean that the server lacks this route, so the whole
    // list is searched next.
    if (!isNotFound(failure)) {
        self.handleError(failure, op);
        std::rethrow_exception(failure);
    }

    self.logOperation(QStringLiteral("API เฉพาะรายการไม่มี"), QStringLiteral("ใช้ getAllShopSettings แทน"));
    // This read has its own fallback, so on an older server the setting may come from
    // "/settings/shop" or from the built-in defaults.
    const QList<ShopSettings> all = co_await self.getAllShopSettings();
    for (const ShopSettings &setting : all) {
        if (setting.variableName() != name)
            continue;
        if (isLogo && !setting.variableValue().isEmpty())
            StorageService::saveLogoCache(setting.variableValue());
        co_return setting;
    }
    // Thrown outside the try, so an unknown name is not passed to handleError.
    throw SettingNotFoundException();
}

// ---- Writing -------------------------------------------------------------------------------

bool ShopSettingService::isNewerOnlySetting(const QString &name)
{
    // Settings that runUpdate must not send to the older route. A name missing from this list
    // would, after a 404, be written to "/settings/shop" as a member of the same name.
    static const QStringList names {
        QStringLiteral("promptpay_config"),
        QStringLiteral("beam_payment_config"),
        QStringLiteral("price_includes_tax"),
        QStringLiteral("vat_rate"),
        QStringLiteral("scale_prefix"),
        QStringLiteral("label_printer_selection"),
    };
    return names.contains(name);
}

QCoro::Task<ShopSettings> ShopSettingService::runUpdate(ShopSettingService self, QString name, QString value)
{
    const QString op = QStringLiteral("อัปเดต Shop Setting ") + name;
    std::exception_ptr failure;
    try {
        // The value stays out of the console: settings carry access tokens and keys.
        self.logOperation(QStringLiteral("กำลังอัปเดต Shop Setting"), QString(kVariable + name));
        // Bodies are built before the co_await: a braced list inside its expression miscompiles.
        QJsonObject body;
        body.insert(QStringLiteral("variable_value"), value);
        const ApiResponse answer = co_await self.put(QStringLiteral("/settings/") + segment(name), body);
        co_return settingOf(answer, QStringLiteral("setting"));
    } catch (...) {
        BaseApiService::rethrowIfOwnerGone();
        failure = std::current_exception();
    }
    // Tested before the 404 check, so a failed update of one of these settings is rethrown and
    // never tried on the older route.
    if (isNewerOnlySetting(name)) {
        kLog.warning(QStringLiteral("Setting ใหม่ไม่รองรับใน legacy API: ") + QString(kVariable + name));
        self.handleError(failure, op + QStringLiteral(" (Backend ยังไม่รองรับ endpoint นี้)"));
        std::rethrow_exception(failure);
    }
    // With a 404 the route is missing and not the value refused, so the same name and value are
    // tried on the older server.
    if (isNotFound(failure)) {
        self.logOperation(kNewApiMissing, kUseFallback);
        co_return co_await _updateShopSettingFallback(self, name, value);
    }
    self.handleError(failure, op);
    std::rethrow_exception(failure);
}

QCoro::Task<ShopSettings> ShopSettingService::_updateShopSettingFallback(
    ShopSettingService self, QString name, QString value)
{
    try {
        self.logOperation(QStringLiteral("ใช้ Fallback Update"), QString(kVariable + name));
        // Read before the write, so the answer can carry the setting's known id and label. If this
        // read fails, nothing has been changed yet.
        const QList<ShopSettings> current = co_await self.getAllShopSettings();
        // The older object calls the address "shop_address"; other names are used as they are. The
        // body holds this single member.
        const QString key = name == QLatin1String("address") ? QStringLiteral("shop_address") : name;
        QJsonObject body;
        body.insert(key, value);
        const ApiResponse answer = co_await self.put(QStringLiteral("/settings/shop"), body);
        // Called for its check alone; the object it returns is not used.
        AnswerShape::accepted(answer, QStringLiteral("/settings/shop"));
        // The result is the record read earlier with the new value put in, not a fresh copy from
        // the server.
        for (const ShopSettings &setting : current) {
            if (setting.variableName() == name)
                co_return setting.copyWith(std::nullopt, std::nullopt, std::nullopt, value);
        }
        // For a setting the list did not contain. A name outside the built-in ones gets id 0 and
        // itself as label.
        co_return ShopSettings(_getIdForVariable(name), name, _getLabelForVariable(name), value);
    } catch (...) {
        BaseApiService::rethrowIfOwnerGone();
        self.handleError(std::current_exception(), QStringLiteral("Fallback Update Shop Setting ") + name);
        throw;
    }
}

// ---- Pictures ------------------------------------------------------------------------------

QCoro::Task<QJsonObject> ShopSettingService::runUploadLogo(ShopSettingService self, PickedFile file)
{
    const QString op = QStringLiteral("อัปโหลดโลโก้");
    // Declared outside the try so that a refusal can be thrown after it, apart from the failures
    // handled in the catch.
    std::optional<QString> refusal;
    try {
        self.logOperation(QStringLiteral("กำลังอัปโหลดโลโก้"), QString(QStringLiteral("file: ") + file.path));
        QList<MultipartField> parts;
        // Built before the request, so an unreadable file or a wrong extension ends the operation
        // with nothing sent.
        parts.append(imagePart(QStringLiteral("logo"), file));
        const ApiResponse answer = co_await self.upload(QStringLiteral("/settings/logo"), parts, QStringLiteral("PUT"));
        refusal = refusalOf(answer, QStringLiteral("อัปโหลดโลโก้ไม่สำเร็จ"));
        if (!refusal) {
            // Cleared only after the server accepted the picture. Otherwise runGetByName would go
            // on answering the old logo from the cache.
            StorageService::clearLogoCache();
            self.logSuccess(QStringLiteral("อัปโหลดโลโก้สำเร็จ"));
            // The whole answer is returned, "success" included.
            co_return answer.object();
        }
    } catch (...) {
        BaseApiService::rethrowIfOwnerGone();
        self.handleError(std::current_exception(), op);
        throw;
    }
    // Reached only with `refusal` set: without one the try has already returned, and a failure has
    // left through the catch.
    throwRefusal(op, *refusal);
}

QCoro::Task<QJsonObject> ShopSettingService::runDeleteLogo(ShopSettingService self)
{
    const QString op = QStringLiteral("ลบโลโก้");
    std::optional<QString> refusal;
    try {
        self.logOperation(QStringLiteral("กำลังลบโลโก้"));
        const ApiResponse answer = co_await self.del(QStringLiteral("/settings/logo"));
        refusal = refusalOf(answer, QStringLiteral("ลบโลโก้ไม่สำเร็จ"));
        if (!refusal) {
            // A refused deletion leaves the cached logo in place, since the server still has it.
            StorageService::clearLogoCache();
            self.logSuccess(QStringLiteral("ลบโลโก้สำเร็จ"));
            co_return answer.object();
        }
    } catch (...) {
        BaseApiService::rethrowIfOwnerGone();
        self.handleError(std::current_exception(), op);
        throw;
    }
    throwRefusal(op, *refusal);
}

QCoro::Task<QString> ShopSettingService::runUploadCustomerScreenImage(ShopSettingService self, PickedFile file)
{
    const QString op = QStringLiteral("อัปโหลดรูปภาพ Customer Screen");
    std::optional<QString> refusal;
    try {
        self.logOperation(
            QStringLiteral("กำลังอัปโหลดรูปภาพ Customer Screen"), QString(QStringLiteral("file: ") + file.path));
        QList<MultipartField> parts;
        parts.append(imagePart(QStringLiteral("image"), file));
        // Sent with upload's default method, unlike the logo, which asks for PUT.
        const ApiResponse answer = co_await self.upload(QStringLiteral("/settings/customer-screen/upload"), parts);
        refusal = refusalOf(answer, QStringLiteral("อัปโหลดรูปภาพไม่สำเร็จ"));
        if (!refusal) {
            // Expects {"success":true,"data":{"image_url":"..."}}. A missing part throws inside
            // the try and is handled as a failure of the upload, although the server has already
            // answered.
            const QJsonObject data
                = core::JsonReader(answer.object(), QStringLiteral("upload")).requireObject(QStringLiteral("data"));
            const QString url
                = core::JsonReader(data, QStringLiteral("upload.data")).requireString(QStringLiteral("image_url"));
            self.logSuccess(
                QStringLiteral("อัปโหลดรูปภาพ Customer Screen สำเร็จ"), QString(QStringLiteral("url: ") + url));
            co_return url;
        }
    } catch (...) {
        BaseApiService::rethrowIfOwnerGone();
        self.handleError(std::current_exception(), op);
        throw;
    }
    throwRefusal(op, *refusal);
}

// ---- Built-in names ------------------------------------------------------------------------

QList<ShopSettings> ShopSettingService::_getDefaultShopSettings()
{
    // Answered when the older route gives nothing usable. Ids and labels must agree with
    // _getIdForVariable and _getLabelForVariable, which use the same numbers and texts. Only the
    // language has a value; points_per_unit is known to the fallback table but has no default
    // here.
    return {
        ShopSettings(1, QStringLiteral("shop_name"), QStringLiteral("shop name"), {}),
        ShopSettings(2, QStringLiteral("address"), QStringLiteral("address"), {}),
        ShopSettings(3, QStringLiteral("shop_phone_number"), QStringLiteral("phone number"), {}),
        ShopSettings(4, QStringLiteral("language"), QStringLiteral("language"), QStringLiteral("thai")),
        ShopSettings(5, QStringLiteral("logo_url"), QStringLiteral("logo picture URL"), {}),
        ShopSettings(6, QStringLiteral("tax_id"), QStringLiteral("tax ID"), {}),
    };
}

// Accepts both spellings of the address. An unknown name is its own label, so a record is never
// left without one unless the name is empty.
QString ShopSettingService::_getLabelForVariable(const QString &name)
{
    if (name == QLatin1String("shop_name"))
        return QStringLiteral("shop name");
    if (name == QLatin1String("address") || name == QLatin1String("shop_address"))
        return QStringLiteral("address");
    if (name == QLatin1String("shop_phone_number"))
        return QStringLiteral("phone number");
    if (name == QLatin1String("language"))
        return QStringLiteral("language");
    if (name == QLatin1String("logo_url"))
        return QStringLiteral("logo picture URL");
    if (name == QLatin1String("tax_id"))
        return QStringLiteral("tax ID");
    return name;
}

// The same numbers as in _getDefaultShopSettings; 0 marks a name that has none, such as
// "points_per_unit".
int ShopSettingService::_getIdForVariable(const QString &name)
{
    if (name == QLatin1String("shop_name"))
        return 1;
    if (name == QLatin1String("address") || name == QLatin1String("shop_address"))
        return 2;
    if (name == QLatin1String("shop_phone_number"))
        return 3;
    if (name == QLatin1String("language"))
        return 4;
    if (name == QLatin1String("logo_url"))
        return 5;
    if (name == QLatin1String("tax_id"))
        return 6;
    return 0;
}
