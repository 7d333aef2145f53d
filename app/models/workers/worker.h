#pragma once
// A member of staff to whom work is attributed (not a user who logs in), as "/workers" answers it
// and as the "workers" cache keeps it (camelCase keys).
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct Worker final
{
    qint64 id = 0;
    QString name;
    QString phone;
    bool isActive = true;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    // Either spelling of a key is read, camelCase first: "id" (0), "name" (""), "phone" (""),
    // "isActive"/"is_active" (true), "createdAt"/"created_at" and "updatedAt"/"updated_at" (now
    // when absent), "deletedAt"/"deleted_at" (none). A date key counts only when it holds a text,
    // which must parse; a value of another kind for the first four throws core::JsonError.
    static Worker fromJson(const QJsonObject &json);
    // camelCase keys only; "deletedAt" only when set.
    QJsonObject toJson() const;
    Worker copyWith(std::optional<QString> name = std::nullopt, std::optional<QString> phone = std::nullopt,
        std::optional<bool> isActive = std::nullopt) const;
    // "Worker(id: 1, name: …, phone: …, isActive: true)".
    QString toString() const;

    friend bool operator==(const Worker &, const Worker &) = default;
};

// One page of "/workers".
struct WorkerPage final
{
    QList<Worker> workers;
    int currentPage = 1;
    int total = 0;
    int totalPages = 1;

    // The body's "data" object (or the body itself without one): "workers" and "pagination".
    static WorkerPage fromJson(const QJsonObject &body);
};
