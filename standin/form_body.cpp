/*
 * Turns a create or update request into one JSON object, whether the body came as JSON or as a
 * multipart form. Form parts are walked in order: text is converted by the type of the matching
 * column, and a picture is replaced by a generated address. The name of the latest picture is the
 * only state kept between requests, so a mutex guards it.
 */
#include "form_body.h"

#include "multipart_form.h"
#include "request_context.h"
#include "resource_sql.h"

#include <QDateTime>
#include <QMutex>

namespace standin {

namespace {

QMutex g_lock;
QString g_lastImageFileName;

} // namespace

QString FormBody::lastImageFileName()
{
    const QMutexLocker locker(&g_lock);
    return g_lastImageFileName;
}

// Slashes and spaces become underscores and leading dots go, so "../my pic.png" ends as
// "_my_pic.png" behind the millisecond time.
QString FormBody::imageAddress(const QString &fileName)
{
    QString safe;
    for (const QChar c : fileName) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
            || c == u'-' || c == u'_';
        safe.append(plain ? c : u'_');
    }
    while (safe.startsWith(u'.'))
        safe.remove(0, 1);
    return QStringLiteral("/uploads/products/%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(safe);
}

std::optional<QJsonObject> FormBody::read(const ResourceDef &def, const RequestContext &context)
{
    if (!context.header("content-type").toLower().startsWith("multipart/form-data"))
        return context.jsonBody();
    const QList<FormPart> parts = parseMultipart(context);
    if (parts.isEmpty())
        return std::nullopt;
    QJsonObject body;
    for (const FormPart &part : parts) {
        const QString name = QString::fromUtf8(part.name);
        if (!part.fileName.isEmpty()) {
            if (name != u"image" || part.body.isEmpty())
                continue;
            const QString fileName = QString::fromUtf8(part.fileName);
            {
                const QMutexLocker locker(&g_lock);
                g_lastImageFileName = fileName;
            }
            // Inserting replaces an earlier value, so between a picture and a text field named
            // "image_url" the later part wins.
            body.insert(QStringLiteral("image_url"), imageAddress(fileName));
            continue;
        }
        const QString text = QString::fromUtf8(part.body);
        const Column *column = def.column(name);
        const std::optional<QVariant> value = column ? ResourceSql::fromQueryText(*column, text) : std::nullopt;
        // A value that does not read as its column's type goes on as text, so validation names it.
        body.insert(name, value ? ResourceSql::toJson(column->type, *value) : QJsonValue(text));
    }
    return body;
}

} // namespace standin
