// The typed failures, and BaseApiService's mapping of every failure to them and to user
// messages (kept here, next to the texts it builds).
#include "services/api/api_exceptions.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/base_api_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <exception>

namespace {

// QJsonDocument holds an array or an object at its top level, so a bare value is wrapped in a list
// of one and the brackets are cut off again: 42 is written as "[42]" and comes back as "42", and
// null comes back as "null".
QString itemText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // A number or flag where a text was expected: keep what the server said, readable.
    return QString::fromUtf8(QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QString exceptionText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// With the message "In use" and the records "A" and "B" the text is "In use", then on a new line
// the label followed by "A, B". Without records no label is added.
QString smartDeleteText(const QString &message, const QStringList &related)
{
    if (related.isEmpty())
        return message;
    return message + QStringLiteral("\nข้อมูลที่เกี่ยวข้อง: ") + related.join(QStringLiteral(", "));
}

// The last line, with the failure's own message as detail, is left out when that message is empty,
// so the text does not end in a bare label.
QString connectionMessage(const ApiFailure &failure)
{
    QString text = QStringLiteral("ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้\n") + QStringLiteral("เซิร์ฟเวอร์: ")
        + failure.request().baseUrl + QStringLiteral("\n") + QStringLiteral("กรุณาตรวจสอบ:\n")
        + QStringLiteral("• การเชื่อมต่ออินเทอร์เน็ตของคุณ\n") + QStringLiteral("• ว่าเซิร์ฟเวอร์ทำงานอยู่และเข้าถึงได้\n");
    if (!failure.message().isEmpty())
        text += QStringLiteral("รายละเอียด: ") + failure.message();
    return text;
}

// Follows the line of a failure the token-expiry handler deals with.
const QString kTokenExpiredInfo = QStringLiteral("Token expired handler will redirect to login - silently failing");

} // namespace

// The base class is initialised first, so the prefixed text is built from errorMessage before it
// is moved into the member. message() therefore has the prefix and errorMessage() does not.
ValidationException::ValidationException(QString errorMessage, QMap<QString, QStringList> fieldErrors)
    : AppError(QStringLiteral("ValidationException: ") + errorMessage)
    , m_errorMessage(std::move(errorMessage))
    , m_fieldErrors(std::move(fieldErrors))
{
}

ValidationException ValidationException::fromApiResponse(const QJsonObject &body)
{
    const QJsonValue error = body.value(QStringLiteral("error"));
    const QString message = error.isString() ? error.toString() : QStringLiteral("Validation failed");

    QMap<QString, QStringList> fields;
    // toObject() gives an empty object when "errors" is missing or of another kind. The loop then
    // adds nothing and the exception carries its message with no fields.
    const QJsonObject errors = body.value(QStringLiteral("errors")).toObject();
    for (auto it = errors.constBegin(); it != errors.constEnd(); ++it) {
        const QJsonValue value = it.value();
        if (value.isArray()) {
            QStringList texts;
            for (const QJsonValue &item : value.toArray())
                texts.append(itemText(item));
            // An empty list still enters its field, with no texts, so a key in fieldErrors() does
            // not promise a text to show.
            fields.insert(it.key(), texts);
        } else if (value.isString()) {
            fields.insert(it.key(), QStringList { value.toString() });
        }
    }
    return ValidationException(message, fields);
}

// smartDeleteText() reads both arguments before the members take them over, since the base is
// initialised first.
SmartDeleteException::SmartDeleteException(QString message, QStringList relatedRecords)
    : AppError(smartDeleteText(message, relatedRecords))
    , m_plainMessage(std::move(message))
    , m_relatedRecords(std::move(relatedRecords))
{
}

SettingNotFoundException::SettingNotFoundException()
    : AppError(QStringLiteral("ไม่พบการตั้งค่าที่ต้องการ"))
{
}

ShopNotFoundException::ShopNotFoundException(QString message)
    : AppError(std::move(message))
{
}

// The message passed in does not reach the user's text. It is kept for carriedMessage(), while
// message() stays the default text.
InvalidShopNameException::InvalidShopNameException(QString message)
    : AppError(defaultText())
    , m_carriedMessage(std::move(message))
{
}

QString InvalidShopNameException::defaultText()
{
    return QStringLiteral("ชื่อร้านค้าไม่ถูกต้อง");
}

// ---------------------------------------------------------------------------------------------
// Failure mapping

void BaseApiService::handleError(const std::exception_ptr &failure, const QString &operation) const
{
    // Rethrowing makes the stored exception the current one, so the handlers can choose by its
    // type and throw_with_nested() can attach it. SmartDeleteException goes on unchanged because
    // its text is already made for the user. An authentication failure is logged and this returns
    // normally, so a caller must not count on an exception.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiFailure &apiFailure) {
        handleApiFailure(apiFailure, operation);
    } catch (const SmartDeleteException &) {
        throw;
    } catch (const std::exception &e) {
        handleOtherFailure(exceptionText(e), operation);
    } catch (...) {
        handleOtherFailure(QStringLiteral("unknown failure"), operation);
    }
}

// The user's message carries the ApiFailure nested inside it (std::throw_with_nested), so that a write can still
// tell a refusal from an answer that never came (writeAnswerOf).
void BaseApiService::handleApiFailure(const ApiFailure &failure, const QString &operation) const
{
    // Must run while the ApiFailure is being handled, as it is from handleError():
    // throw_with_nested() nests the current exception. A failure without a status has nullopt
    // here, which equals neither 401 nor 400, so it passes on to the later checks.
    const core::Logger logger { m_className };
    const std::optional<int> status = failure.statusCode();
    const QJsonObject body = failure.response() ? failure.response()->object() : QJsonObject();
    const bool objectBody = failure.response() && failure.response()->isJsonObject();

    if (status == 401) {
        QString detail = QStringLiteral("Authentication required");
        if (objectBody && body.contains(QStringLiteral("error")))
            detail = itemText(body.value(QStringLiteral("error")));
        logger.session(
            QStringLiteral("401 Unauthorized in ") + operation + QStringLiteral(": ") + consoleExcerpt(detail));
        logger.detail(core::mark::info, kTokenExpiredInfo);
        return;
    }
    // Has to come before the switch, where a bad response is reduced to one text and the messages
    // of the single fields would be lost.
    if (status == 400 && objectBody
        && body.value(QStringLiteral("error_code")).toString() == QLatin1String("VALIDATION_ERROR")
        && body.contains(QStringLiteral("errors")))
        throw ValidationException::fromApiResponse(body);

    // ApiFailure::refused() builds its failures with Kind::Unknown, so this check must precede the
    // switch. Otherwise their own message would be replaced by the general text for unknown
    // errors.
    if (failure.refusal() != ApiFailure::Refusal::None) {
        logger.failure(QStringLiteral("Refused answer in ") + operation + QStringLiteral(": ") + failure.message());
        std::throw_with_nested(AppError(failure.message()));
    }

    using Kind = ApiFailure::Kind;
    switch (failure.kind()) {
    case Kind::ConnectionTimeout:
    case Kind::SendTimeout:
    case Kind::ReceiveTimeout:
        logger.failure(QStringLiteral("Timeout error in ") + operation + QStringLiteral(": ") + failure.message());
        std::throw_with_nested(AppError(QStringLiteral("การเชื่อมต่อหมดเวลา กรุณาลองใหม่")));
    case Kind::BadResponse: {
        const QString code = status ? QString::number(*status) : QStringLiteral("null");
        const QString bodyText = failure.response() ? failure.response()->bodyText() : QString();
        logger.failure(QStringLiteral("HTTP error in ") + operation + QStringLiteral(": ") + code
            + QStringLiteral(" - ") + bodyText);
        // A body that is no JSON object, such as a proxy's HTML page, is not shown to the user.
        // With status 502 the text ends in "(502)", and the body goes to the log alone.
        if (!objectBody)
            std::throw_with_nested(AppError(QStringLiteral("เกิดข้อผิดพลาดจากเซิร์ฟเวอร์ (") + code + QStringLiteral(")")));
        // The first of the two that is present and not null wins, whatever its type: { "message":
        // null, "error": 5 } gives the text "5".
        for (const QString &key : { QStringLiteral("message"), QStringLiteral("error") }) {
            const QJsonValue value = body.value(key);
            if (!value.isNull() && !value.isUndefined())
                std::throw_with_nested(AppError(itemText(value)));
        }
        std::throw_with_nested(AppError(QStringLiteral("เกิดข้อผิดพลาด กรุณาลองใหม่")));
    }
    case Kind::Cancel:
        logger.failure(QStringLiteral("Request cancelled in ") + operation);
        std::throw_with_nested(AppError(QStringLiteral("การดำเนินการถูกยกเลิก")));
    case Kind::ConnectionError:
        logger.failure(QStringLiteral("Connection error in ") + operation + QStringLiteral(": ") + failure.message());
        std::throw_with_nested(AppError(connectionMessage(failure)));
    case Kind::BadCertificate:
    case Kind::Unknown:
        break;
    }
    logger.failure(QStringLiteral("Unknown error in ") + operation + QStringLiteral(": ") + failure.message());
    std::throw_with_nested(AppError(QStringLiteral("เกิดข้อผิดพลาดที่ไม่ทราบสาเหตุ กรุณาลองใหม่")));
}

void BaseApiService::handleOtherFailure(const QString &text, const QString &operation) const
{
    const core::Logger logger { m_className };
    // These failures are known by their text, since their type does not tell. They end as a 401
    // does: logged, then a normal return.
    if (text.contains(QLatin1String("Authentication required"))
        || text.contains(QLatin1String("Invalid or expired token"))) {
        logger.session(
            QStringLiteral("Authentication error in ") + operation + QStringLiteral(": ") + consoleExcerpt(text));
        logger.detail(core::mark::info, kTokenExpiredInfo);
        return;
    }
    logger.failure(QStringLiteral("Unexpected error in ") + operation + QStringLiteral(": ") + consoleExcerpt(text));
    // A text holding one of these phrases counts as ready for the user and is thrown on as it is.
    // The timeout, cancel and connection texts of handleApiFailure() match, so a failure mapped
    // twice keeps its wording. The fallback text below contains "เกิดข้อผิดพลาด" itself and so is
    // not wrapped a second time. Changing a message there means checking this list.
    static const QStringList userMessages {
        QStringLiteral("ไม่สามารถเชื่อมต่อ"),
        QStringLiteral("การเชื่อมต่อหมดเวลา"),
        QStringLiteral("เกิดข้อผิดพลาด"),
        QStringLiteral("ถูกยกเลิก"),
        QStringLiteral("Shop not found"),
        QStringLiteral("SHOP_NOT_FOUND"),
    };
    for (const QString &known : userMessages) {
        if (text.contains(known))
            throw AppError(text);
    }
    throw AppError(QStringLiteral("เกิดข้อผิดพลาดที่ไม่คาดคิด\n") + QStringLiteral("รายละเอียด: ") + text
        + QStringLiteral("\nกรุณาติดต่อผู้ดูแลระบบหากปัญหายังคงเกิดขึ้น"));
}

QCoro::Task<ApiResponse> BaseApiService::handleSmartDelete(QCoro::Task<ApiResponse> operation)
{
    try {
        // The task is awaited inside the try, so that a failure it delivers on resuming reaches
        // the handler below.
        co_return co_await std::move(operation);
    } catch (const ApiFailure &failure) {
        rethrowIfOwnerGone();
        // statusCode() is nullopt when there is no response, and nullopt differs from 409. The
        // test therefore stops at its first half, and response() is not dereferenced when it is
        // empty.
        if (failure.statusCode() != 409 || !failure.response()->isJsonObject())
            throw;
        const QJsonObject body = failure.response()->object();
        const QJsonValue message = body.value(QStringLiteral("message"));
        QStringList related;
        for (const QJsonValue &item : body.value(QStringLiteral("related_records")).toArray())
            related.append(itemText(item));
        // { "message": "In use", "related_records": ["A", 7] } gives the plain message "In use"
        // and the records "A" and "7". A missing list gives no records, and the user then sees the
        // message alone.
        throw SmartDeleteException(message.isNull() || message.isUndefined()
                ? QStringLiteral("Cannot delete: has related data")
                : itemText(message),
            related);
    }
}
