/*
 * Splits an upload's body into its parts by searching for the boundary that the Content-Type
 * header names. parseMultipart walks from one delimiter to the next and reads each part's headers
 * through headerParameter; multipartFile picks one file out of the result. Nothing is kept between
 * calls, so each call parses the body again.
 */
#include "multipart_form.h"

#include "request_context.h"

#include <QHttpServerRequest>

namespace standin {

namespace {

// A quoted or bare parameter of a header value ("name=\"logo\"" -> logo).
QByteArray headerParameter(const QByteArray &header, const QByteArray &parameter)
{
    const QList<QByteArray> pieces = header.split(';');
    for (const QByteArray &piece : pieces) {
        const QByteArray trimmed = piece.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        // Skips pieces without a value, such as "form-data". The caller gives the parameter in
        // lower case, as just the header's side is lowered.
        if (equals < 0 || trimmed.left(equals).trimmed().toLower() != parameter)
            continue;
        QByteArray value = trimmed.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

QList<FormPart> parseMultipart(const RequestContext &ctx)
{
    QList<FormPart> parts;
    const QByteArray contentType = ctx.header("Content-Type");
    if (!contentType.toLower().startsWith("multipart/form-data"))
        return parts;
    // Taken from the header as sent, not the lowered copy, because boundaries are case-sensitive.
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty())
        return parts;
    const QByteArray body = ctx.request().body();
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        at += delimiter.size();
        // Two dashes right after a delimiter mark the closing one.
        if (body.mid(at, 2) == "--")
            break;
        if (body.mid(at, 2) == "\r\n")
            at += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), at);
        // A part cut off before its next delimiter is dropped; the parts read before it are still
        // returned.
        if (headEnd < 0 || next < 0 || headEnd > next)
            break;
        FormPart part;
        for (const QByteArray &line : body.mid(at, headEnd - at).split('\n')) {
            const QByteArray header = line.trimmed();
            const qsizetype colon = header.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray headerName = header.left(colon).trimmed().toLower();
            const QByteArray value = header.mid(colon + 1).trimmed();
            if (headerName == "content-disposition") {
                part.name = headerParameter(value, "name");
                part.fileName = headerParameter(value, "filename");
            } else if (headerName == "content-type") {
                part.contentType = value;
            }
        }
        // With headEnd 100 and next 150 the content starts at 104 and is 46 bytes long.
        part.body = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        // Steps over the line break to the delimiter itself, where the loop expects to stand.
        at = next + 2;
    }
    return parts;
}

std::optional<QByteArray> multipartFile(const RequestContext &ctx, const QByteArray &field)
{
    for (const FormPart &part : parseMultipart(ctx)) {
        // An empty file still counts as found; a plain field of the same name does not.
        if (part.name == field && !part.fileName.isEmpty())
            return part.body;
    }
    return std::nullopt;
}

} // namespace standin
