#pragma once
// Reading multipart/form-data request bodies, as the upload routes (the shop logo, the database
// restore) receive them.
#include <QByteArray>
#include <QList>

#include <optional>

namespace standin {

class RequestContext;

// One part of a multipart/form-data body.
struct FormPart
{
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType;
    QByteArray body;
};

// The parts of the request's multipart/form-data body; none when the body is of another kind or
// names no boundary.
QList<FormPart> parseMultipart(const RequestContext &ctx);
// The body of the first part named `field` that carries a file name; none when there is none.
std::optional<QByteArray> multipartFile(const RequestContext &ctx, const QByteArray &field);

} // namespace standin
