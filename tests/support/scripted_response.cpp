/*
 * Builds ScriptedResponse values for the scripted HTTP server. The factories start from a
 * default-constructed response, an Answer with status 200, and set only the fields that differ.
 * Every json() overload ends in raw(), which adds the Content-Type. The with... methods change the
 * object in place and return a reference to it, so calls chain. Delays, stalls and drops are only
 * stored here as fields.
 */
#include "scripted_response.h"

namespace testsupport {

ScriptedResponse ScriptedResponse::json(int status, const QJsonObject &body)
{
    return json(status, QJsonDocument(body));
}

ScriptedResponse ScriptedResponse::json(int status, const QJsonArray &body)
{
    return json(status, QJsonDocument(body));
}

ScriptedResponse ScriptedResponse::json(int status, const QJsonDocument &body)
{
    return raw(status, body.toJson(QJsonDocument::Compact), QByteArrayLiteral("application/json"));
}

ScriptedResponse ScriptedResponse::raw(int status, const QByteArray &body, const QByteArray &contentType)
{
    ScriptedResponse r;
    r.status = status;
    r.body = body;
    // An empty contentType gives a response with no Content-Type header at all, not one with an
    // empty value.
    if (!contentType.isEmpty())
        r.headers.append({ QByteArrayLiteral("Content-Type"), contentType });
    return r;
}

ScriptedResponse ScriptedResponse::empty(int status)
{
    ScriptedResponse r;
    r.status = status;
    return r;
}

ScriptedResponse ScriptedResponse::drop()
{
    ScriptedResponse r;
    r.kind = Kind::Drop;
    return r;
}

ScriptedResponse ScriptedResponse::hang()
{
    ScriptedResponse r;
    r.kind = Kind::Hang;
    return r;
}

ScriptedResponse ScriptedResponse::stalledBody(
    int status, const QByteArray &body, int sentBytes, const QByteArray &contentType)
{
    ScriptedResponse r = raw(status, body, contentType);
    r.kind = Kind::StallBody;
    r.stallAfterBytes = sentBytes;
    return r;
}

ScriptedResponse &ScriptedResponse::withHeader(const QByteArray &name, const QByteArray &value)
{
    // Appends without replacing: adding a Content-Type after json() leaves two entries, and
    // header() returns the first.
    headers.append({ name, value });
    return *this;
}

ScriptedResponse &ScriptedResponse::withDelay(int ms)
{
    delayMs = ms;
    return *this;
}

ScriptedResponse &ScriptedResponse::withBodyStall(int ms, int afterBytes)
{
    // Keeps kind at Answer, so the body is completed after the pause; stalledBody() uses
    // StallBody, which never finishes.
    stallMs = ms;
    stallAfterBytes = afterBytes;
    return *this;
}

ScriptedResponse &ScriptedResponse::withDribble(int msPerByte)
{
    dribbleMs = msPerByte;
    return *this;
}

QByteArray ScriptedResponse::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool ScriptedResponse::hasHeader(QByteArrayView name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace testsupport
