#include "services/api/failure_text.h"

#include "core/app_error.h"
#include "core/json_reader.h"
#include "core/method_channel.h"
#include "core/platform_messenger.h"
#include "services/api/api_failure.h"
#include "utils/app_translations.h"

#include <QJsonValue>

namespace {

bool holdsThai(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0E01 && c.unicode() <= 0x0E5B)
            return true;
    }
    return false;
}

// Words from outside (a server, the host) worth showing: a few plain lines, not a JSON or HTML
// dump nor a page of text.
constexpr qsizetype kLongestOutsideText = 300;

bool readableOutside(const QString &text)
{
    if (text.isEmpty() || text.size() > kLongestOutsideText)
        return false;
    const QChar first = text.front();
    return first != u'{' && first != u'[' && first != u'<';
}

// The program's text for the kind, and the outside words after it unless they are Thai already
// (then they are the whole message).
QString withOutsideWords(const QString &lead, const QString &outside)
{
    const QString words = outside.trimmed();
    if (!readableOutside(words))
        return lead;
    if (holdsThai(words))
        return words;
    return lead + QStringLiteral(": ") + words;
}

QString serverWords(const ApiFailure &failure)
{
    if (!failure.response() || !failure.response()->isJsonObject())
        return {};
    const QJsonObject body = failure.response()->object();
    for (const QString &key : { QStringLiteral("message"), QStringLiteral("error") }) {
        const QJsonValue value = body.value(key);
        if (value.isString() && !value.toString().trimmed().isEmpty())
            return value.toString();
    }
    return {};
}

QString statusLead(int status)
{
    const QString code = QString::number(status);
    if (status == 401)
        return AppTranslations::text(QStringLiteral("failure_session"));
    if (status == 403)
        return AppTranslations::text(QStringLiteral("failure_forbidden"));
    if (status == 404)
        return AppTranslations::text(QStringLiteral("failure_not_found"));
    if (status >= 400 && status < 500)
        return AppTranslations::text(QStringLiteral("failure_refused"), { { QStringLiteral("status"), code } });
    return AppTranslations::text(QStringLiteral("failure_server"), { { QStringLiteral("status"), code } });
}

// The client's own words are English and technical; only Thai ones (a refusal it explains) show.
QString leadOrThai(const QString &lead, const QString &clientWords)
{
    return holdsThai(clientWords) ? clientWords : lead;
}

} // namespace

QString describeApiFailure(const ApiFailure &failure)
{
    if (failure.refusal() != ApiFailure::Refusal::None)
        return failure.message(); // the user's text already
    using Kind = ApiFailure::Kind;
    switch (failure.kind()) {
    case Kind::ConnectionError:
        return leadOrThai(AppTranslations::text(QStringLiteral("failure_connection")), failure.message());
    case Kind::ConnectionTimeout:
    case Kind::SendTimeout:
    case Kind::ReceiveTimeout:
        return AppTranslations::text(QStringLiteral("failure_timeout"));
    case Kind::BadCertificate:
        return AppTranslations::text(QStringLiteral("failure_certificate"));
    case Kind::Cancel:
        return AppTranslations::text(QStringLiteral("failure_cancelled"));
    case Kind::BadResponse: {
        const std::optional<int> status = failure.statusCode();
        const QString lead
            = status ? statusLead(*status) : AppTranslations::text(QStringLiteral("failure_unreadable_answer"));
        // A refusal (4xx) explains itself; a server error's body (a proxy's page, a stack
        // trace, a maintenance notice) is not the failure's text.
        if (!status || *status >= 500)
            return lead;
        return withOutsideWords(lead, serverWords(failure));
    }
    case Kind::Unknown:
        break;
    }
    return leadOrThai(AppTranslations::text(QStringLiteral("failure_unexpected")), failure.message());
}

QString describeFailure(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->message();
    if (const auto *api = dynamic_cast<const ApiFailure *>(&e))
        return describeApiFailure(*api);
    if (dynamic_cast<const core::JsonError *>(&e))
        return AppTranslations::text(QStringLiteral("failure_unreadable_answer"));
    if (dynamic_cast<const core::ChannelTimeout *>(&e))
        return AppTranslations::text(QStringLiteral("failure_device_timeout"));
    if (dynamic_cast<const core::MissingPluginException *>(&e))
        return AppTranslations::text(QStringLiteral("failure_device_unsupported"));
    // The program's own plain failures carry their message; the standard library's carry only
    // their type's name ("std::bad_alloc"), which nobody should read.
    const QString text = QString::fromUtf8(e.what()).trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1String("std::")) || text == QLatin1String("std::exception"))
        return AppTranslations::text(QStringLiteral("failure_unexpected"));
    return text;
}

QString describeCurrentFailure(const QString &unknownText)
{
    try {
        throw;
    } catch (const std::exception &e) {
        return describeFailure(e);
    } catch (...) {
        return unknownText.isEmpty() ? AppTranslations::text(QStringLiteral("failure_unexpected")) : unknownText;
    }
}

QString describeFailure(const std::exception_ptr &failure, const QString &unknownText)
{
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        return describeCurrentFailure(unknownText);
    }
}
