/*
 * Looks up headers and query values of a stored request and parses its raw body into JSON or
 * multipart parts. Nothing is cached: each call works from the stored fields again and leaves them
 * unchanged, so the calls need no order. multipartParts() gets the boundary from the Content-Type
 * header with parameterOf(), cuts the body at it and hands each piece to parsePart(), which uses
 * parameterOf() again for the part's name and file name.
 */
#include "recorded_request.h"

#include <QUrl>

namespace testsupport {

namespace {

// Returns the first parameter whose name matches, ignoring case, without its surrounding quotes.
// In form-data; name="file" the first piece has no "=" and is skipped, and the second gives file.
// Empty when nothing matches.
QByteArray parameterOf(const QByteArray &headerValue, QByteArrayView parameter)
{
    // Parameters look like: form-data; name="file"; filename="a b.png"  or  multipart/form-data; boundary=xyz
    const QList<QByteArray> pieces = headerValue.split(';');
    for (const QByteArray &piece : pieces) {
        const QByteArray item = piece.trimmed();
        const qsizetype eq = item.indexOf('=');
        if (eq <= 0)
            continue;
        if (item.left(eq).trimmed().compare(parameter, Qt::CaseInsensitive) != 0)
            continue;
        QByteArray value = item.mid(eq + 1).trimmed();
        // The size check keeps a lone quote character from counting as both the opening and the
        // closing one.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// Splits at the first blank line. Without one there is no head: the whole chunk becomes the body,
// and the name, file name and content type stay empty.
RecordedRequest::Part parsePart(const QByteArray &chunk)
{
    RecordedRequest::Part part;
    const qsizetype headEnd = chunk.indexOf("\r\n\r\n");
    const QByteArray head = headEnd < 0 ? QByteArray() : chunk.left(headEnd);
    part.body = headEnd < 0 ? chunk : chunk.mid(headEnd + 4);
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray clean = line.trimmed();
        const qsizetype colon = clean.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = clean.left(colon).trimmed();
        const QByteArray value = clean.mid(colon + 1).trimmed();
        part.headers.append({ name, value });
        if (name.compare("Content-Disposition", Qt::CaseInsensitive) == 0) {
            part.name = parameterOf(value, "name");
            part.fileName = parameterOf(value, "filename");
        } else if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
            part.contentType = value;
        }
    }
    return part;
}

} // namespace

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString RecordedRequest::queryValue(const QString &key) const
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

QJsonDocument RecordedRequest::json() const
{
    return QJsonDocument::fromJson(body);
}

QJsonObject RecordedRequest::jsonObject() const
{
    return json().object();
}

QList<RecordedRequest::Part> RecordedRequest::multipartParts() const
{
    QList<Part> parts;
    const QByteArray contentType = header("Content-Type");
    if (!contentType.trimmed().toLower().startsWith("multipart/"))
        return parts;
    const QByteArray boundary = parameterOf(contentType, "boundary");
    if (boundary.isEmpty())
        return parts;

    const QByteArray delimiter = QByteArray("--" + boundary);
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        // The CRLF before a delimiter belongs to the delimiter, so it is searched for as well and
        // kept out of the part's body. A last part that is cut off is left out, while the parts
        // before it are still returned.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), pos);
        if (next < 0)
            break; // truncated body: no closing delimiter
        parts.append(parsePart(body.mid(pos, next - pos)));
        // Skips the CRLF only: pos is then at the start of a delimiter, as the top of the loop
        // expects.
        pos = next + 2;
    }
    return parts;
}

} // namespace testsupport
