#pragma once
// One scripted answer of ScriptedHttpServer: a status, headers and body, or a failure the
// client must cope with (a dropped connection, no answer at all, a body that stalls).
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <utility>

namespace testsupport {

struct ScriptedResponse final
{
    enum class Kind {
        Answer, // status line, headers, body (optionally after a delay, optionally with a pause mid-body)
        Drop, // close the connection without answering
        Hang, // keep the connection open and never answer
        StallBody, // send the head and the first stallAfterBytes of the body, then never finish
    };

    Kind kind = Kind::Answer;
    int status = 200;
    // Sent in order as given. "Content-Length" is added unless present here (or "Transfer-Encoding"),
    // so a test can script a lying length.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0; // wait this long after the request arrived before doing anything
    int stallMs = 0; // Answer: > 0 sends the head and stallAfterBytes of the body, waits, then the rest
    int stallAfterBytes = 0; // body bytes sent before a stall (Answer with stallMs, or StallBody)
    int dribbleMs = 0; // Answer: > 0 sends the body one byte at a time, this many ms apart

    static ScriptedResponse json(int status, const QJsonObject &body);
    static ScriptedResponse json(int status, const QJsonArray &body);
    static ScriptedResponse json(int status, const QJsonDocument &body);
    // Any bytes: malformed JSON, HTML error pages, images.
    static ScriptedResponse raw(int status, const QByteArray &body,
        const QByteArray &contentType = QByteArrayLiteral("text/plain; charset=utf-8"));
    static ScriptedResponse empty(int status);
    static ScriptedResponse drop();
    static ScriptedResponse hang();
    static ScriptedResponse stalledBody(int status, const QByteArray &body, int sentBytes = 0,
        const QByteArray &contentType = QByteArrayLiteral("application/json"));

    // Chainable adjustments: ScriptedResponse::json(200, obj).withDelay(300).
    ScriptedResponse &withHeader(const QByteArray &name, const QByteArray &value);
    ScriptedResponse &withDelay(int ms);
    ScriptedResponse &withBodyStall(int ms, int afterBytes = 0);
    ScriptedResponse &withDribble(int msPerByte);

    QByteArray header(QByteArrayView name) const; // case-insensitive, empty when absent
    bool hasHeader(QByteArrayView name) const;
};

} // namespace testsupport
