/*
 * Talks to the barcode database through the shared transport and turns its answers into results. A
 * search ends in one of three ways: found, not found, or a thrown BarcodeLookupError. Adding a
 * barcode folds its outcome into true or false and leaves the reason in the log. Both calls ask
 * the transport to hand over answers whatever their status, so the status is judged here. Bodies
 * of a search are decoded by their declared character set before parsing, and fields are read as
 * text whether they come as strings or numbers.
 */
#include "services/products/barcode_lookup_service.h"

#include "config/barcode_lookup_config.h"
#include "core/console_log.h"
#include "services/api/api_transport.h"
#include "services/api/base_api_service.h"
#include "services/api/public_json_call.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace {

const core::Logger kLog { QStringLiteral("BarcodeLookup") };

// The body as text, by the character set the answer names (UTF-8 when it names none or one we
// cannot decode).
QString bodyText(const ApiResponse &answer)
{
    const QByteArray type = answer.header("Content-Type").toLower();
    const qsizetype at = type.indexOf("charset=");
    if (at >= 0) {
        // Skips the eight characters of "charset=", then cuts further parameters, blanks and
        // quotes, because the decoder needs the bare name. For example, text/html;
        // charset="tis-620"; x=1 leaves tis-620.
        QByteArray charset = type.mid(at + 8);
        const qsizetype end = charset.indexOf(';');
        if (end >= 0)
            charset.truncate(end);
        charset = charset.trimmed();
        charset.replace('"', QByteArray());
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(answer.rawBody);
    }
    return QString::fromUtf8(answer.rawBody);
}

// The text of a JSON string or number; null, a missing key or another type gives an empty string.
// Fifteen significant digits keep a 13-digit code whole: 8850123456789 stays as it is, where the
// default of six digits would give 8.85012e+12.
QString lookupTextOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return {};
}

// Leaves found at false and the price at "0", and echoes the searched code so that the result
// still tells which code it belongs to.
BarcodeLookupResult notFound(const QString &code)
{
    BarcodeLookupResult r;
    r.barcode = code;
    return r;
}

} // namespace

// Members are initialised in the order they are declared, so m_description is already filled when
// m_what is made from it. The bytes are stored because what() returns a pointer into them, which
// must stay valid as long as the exception does.
BarcodeLookupError::BarcodeLookupError(QString description, bool connectionProblem)
    : m_description(std::move(description))
    , m_connection(connectionProblem)
    , m_what(m_description.toUtf8())
{
}

// The code is taken by value so that the coroutine's frame owns it: it is used again after the
// co_await, when the caller's string may be gone.
QCoro::Task<BarcodeLookupResult> BarcodeLookupService::searchBarcode(QString code)
{
    ApiCall call = publicJsonCall(QStringLiteral("GET"), BarcodeLookupConfig::baseUrl(),
        QStringLiteral("/barcode/search/") + ApiTransport::segment(code), BarcodeLookupConfig::searchTimeout());
    call.options.deadline = BarcodeLookupConfig::searchTimeout();
    // Lets a 404 come back as an ApiResponse, which the status branches below rely on.
    call.options.anyStatusIsAnswer = true;
    kLog.given(QStringLiteral("🔍 [BarcodeLookup] Searching barcode: ") + code);
    kLog.given(QStringLiteral("   URL: ") + ApiTransport::buildUrl(call.baseUrl, call.path, {}).toString());
    ApiResponse answer;
    try {
        answer = co_await BaseApiService::transport(call);
    } catch (const ApiFailure &f) {
        // Runs before the failure is logged or translated, so what it rethrows does not become a
        // BarcodeLookupError.
        BaseApiService::rethrowIfOwnerGone();
        // The three time-out kinds share one plain description. The connection flag is asked of
        // the failure separately and does not depend on that text.
        const bool timeout = f.kind() == ApiFailure::Kind::ConnectionTimeout
            || f.kind() == ApiFailure::Kind::SendTimeout || f.kind() == ApiFailure::Kind::ReceiveTimeout;
        const QString description = timeout ? QStringLiteral("Request timeout") : f.toString();
        kLog.given(QStringLiteral("❌ [BarcodeLookup] Error: ") + description);
        throw BarcodeLookupError(description, f.isConnectionKind());
    }
    const QString body = bodyText(answer);
    kLog.given(QStringLiteral("📡 [BarcodeLookup] Response status: ") + QString::number(answer.statusCode));
    kLog.given(QStringLiteral("📦 [BarcodeLookup] Response body: ") + consoleExcerpt(body));
    if (answer.statusCode == 200) {
        // The parser expects UTF-8, and the raw bytes may have been in another character set, so
        // the decoded text is encoded again.
        const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8());
        if (!doc.isObject()) {
            const QString description = QStringLiteral("the answer is not a JSON object");
            kLog.given(QStringLiteral("❌ [BarcodeLookup] Error: ") + description);
            throw BarcodeLookupError(description, false);
        }
        const QJsonObject o = doc.object();
        const QString name = lookupTextOf(o.value(u"product_name"));
        if (name.isEmpty()) {
            kLog.given(QStringLiteral("ℹ️ [BarcodeLookup] Product not found in external database"));
            co_return notFound(code);
        }
        kLog.given(QStringLiteral("✅ [BarcodeLookup] Product found: ") + name);
        BarcodeLookupResult r;
        r.found = true;
        r.productName = name;
        const QString barcode = lookupTextOf(o.value(u"barcode"));
        r.barcode = barcode.isEmpty() ? code : barcode;
        // A missing or null price becomes "0". An empty string is still a string and stays empty;
        // the number 12.5 becomes "12.5".
        const QJsonValue price = o.value(u"price");
        r.price = (price.isString() || price.isDouble()) ? lookupTextOf(price) : QStringLiteral("0");
        co_return r;
    }
    if (answer.statusCode == 404) {
        kLog.given(QStringLiteral("ℹ️ [BarcodeLookup] Product not found (404)"));
        co_return notFound(code);
    }
    kLog.given(QStringLiteral("❌ [BarcodeLookup] HTTP Error: ") + QString::number(answer.statusCode));
    kLog.given(QStringLiteral("   Body: ") + consoleExcerpt(body));
    // The exception carries the whole body, while the log gets only an excerpt.
    const QString description
        = QStringLiteral("HTTP ") + QString::number(answer.statusCode) + QStringLiteral(": ") + body;
    kLog.given(QStringLiteral("❌ [BarcodeLookup] Error: ") + consoleExcerpt(description));
    throw BarcodeLookupError(description, false);
}

QCoro::Task<bool> BarcodeLookupService::addBarcode(QString barcode, QString price, QString productName)
{
    ApiCall call = publicJsonCall(QStringLiteral("POST"), BarcodeLookupConfig::baseUrl(),
        QStringLiteral("/barcode/add"), BarcodeLookupConfig::addTimeout());
    call.options.deadline = BarcodeLookupConfig::addTimeout();
    call.options.anyStatusIsAnswer = true;
    call.json = QJsonObject { { QStringLiteral("product_name"), productName }, { QStringLiteral("barcode"), barcode },
        { QStringLiteral("price"), price } };
    try {
        const ApiResponse answer = co_await BaseApiService::transport(call);
        // Only 200 counts as added: a 201 is logged as a failure and answers false.
        if (answer.statusCode != 200) {
            kLog.given(QStringLiteral("❌ [BarcodeLookup] Add failed: ") + QString::number(answer.statusCode));
            co_return false;
        }
        // The comparison is by type as well as value: the string "true", the number 1 or a missing
        // key all give false.
        co_return answer.isJsonObject() && answer.object().value(u"success") == QJsonValue(true);
    } catch (const ApiFailure &f) {
        const bool timeout = f.kind() == ApiFailure::Kind::ConnectionTimeout
            || f.kind() == ApiFailure::Kind::SendTimeout || f.kind() == ApiFailure::Kind::ReceiveTimeout;
        kLog.given(QStringLiteral("❌ [BarcodeLookup] Add error: ")
            + (timeout ? QStringLiteral("Request timeout") : f.toString()));
    } catch (const std::exception &e) {
        kLog.given(QStringLiteral("❌ [BarcodeLookup] Add error: ") + QString::fromUtf8(e.what()));
    }
    co_return false;
}
