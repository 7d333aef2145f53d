#pragma once
// A requisition of goods ("/requisitions"): goods a worker takes out of a stock location,
// optionally for a project, with its type (1: they need not come back, 2: they must be returned)
// and the status the server keeps ("draft", "approved", "returned"; the client never sends one).
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

struct Requisition final
{
    qint64 id = 0;
    std::optional<qint64> projectId;
    qint64 type = 1;
    std::optional<QString> description;
    QString createdDatetime;
    std::optional<qint64> workerId;
    QString status;
    std::optional<qint64> stockLocationId;
    std::optional<QString> projectName;
    std::optional<QString> workerName;
    std::optional<QString> stockLocationName;

    // Throws core::JsonError when "id", "type", "created_datetime", "status", "created_at" or
    // "updated_at" is missing or of another kind (the time stamps are not kept).
    static Requisition fromJson(const QJsonObject &json);
    // "type", "created_datetime", then the ids and the description only when present (the
    // description also only when not empty); no "id", no "status".
    QJsonObject toJson() const;
    QString toString() const;

    bool isDraft() const { return status == u"draft"; }
    bool isApproved() const { return status == u"approved"; }
    bool isReturned() const { return status == u"returned"; }
    // Approved and of type 2: only such goods go back.
    bool canBeReturned() const { return isApproved() && type == 2; }

    friend bool operator==(const Requisition &a, const Requisition &b) { return a.id == b.id; }
};

Q_DECLARE_METATYPE(Requisition)
