#pragma once
// One HTTP request as ScriptedHttpServer received it, kept so tests can check exactly what the
// client sent: method, path, query, headers and the raw body.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <utility>

namespace testsupport {

struct RecordedRequest final
{
    // One part of a multipart/form-data body.
    struct Part final
    {
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray name; // from Content-Disposition
        QByteArray fileName; // from Content-Disposition, empty when absent
        QByteArray contentType; // the part's Content-Type, empty when absent
        QByteArray body;
    };

    QString method; // "GET", "POST", ... as sent
    QString path; // percent-decoded path, without the query
    QByteArray rawPath; // path exactly as sent (percent-encoding kept)
    QByteArray rawQuery; // query exactly as sent, without "?" ("+" stays as sent)
    QUrlQuery query; // parsed from rawQuery; "+" is NOT turned into a space
    QByteArray httpVersion; // "HTTP/1.1"
    QList<std::pair<QByteArray, QByteArray>> headers; // in the order received
    QByteArray body; // Content-Length or de-chunked body, multipart kept raw
    int connectionId = 0; // 1 for the server's first TCP connection, 2 for the next, ...
    qint64 receivedMsecs = 0; // milliseconds since the server started

    QByteArray header(QByteArrayView name) const; // case-insensitive, first match, empty when absent
    bool hasHeader(QByteArrayView name) const;
    QString queryValue(const QString &key) const; // fully decoded, empty when absent
    QJsonDocument json() const; // body parsed; null document when not JSON
    QJsonObject jsonObject() const; // body's JSON object; empty when not one
    QList<Part> multipartParts() const; // empty unless the body is multipart with a boundary
};

} // namespace testsupport
