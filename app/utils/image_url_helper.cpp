#include "utils/image_url_helper.h"

#include "config/api_config.h"

#include <QRegularExpression>
#include <QUrl>

QString ImageUrlHelper::getFullImageUrl(const std::optional<QString> &imagePath)
{
    if (!imagePath)
        return QString();
    const QString path = imagePath->trimmed();
    if (path.isEmpty())
        return QString();

    const QString root = ApiConfig::getDynamicServerBaseUrl();

    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
        // A server that reports its own loopback address means "this server": keep only the path.
        if (path.contains(QLatin1String("127.0.0.1")) || path.contains(QLatin1String("localhost")))
            return root + QUrl(path).path(QUrl::FullyEncoded);
        return path;
    }

    if (path.startsWith(QLatin1String("file://"))) {
        // A path on the server's disk: what lies under its "uploads" folder is served from the root.
        static const QRegularExpression uploads(
            QStringLiteral("uploads[/\\\\].+"), QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = uploads.match(path);
        if (!match.hasMatch())
            return QString();
        QString relative = match.captured(0);
        relative.replace(u'\\', u'/');
        return root + u'/' + relative;
    }

    return root + u'/' + (path.startsWith(u'/') ? path.mid(1) : path);
}
