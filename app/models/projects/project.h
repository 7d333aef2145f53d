#pragma once
// A job or site of the shop ("/projects") that requisitions of goods can be booked against: its
// name, an optional description, optional start and end dates (kept as the server's date texts;
// screens parse them) and an optional responsible worker.
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

struct Project final
{
    qint64 id = 0;
    QString name;
    std::optional<QString> description;
    std::optional<QString> startDate;
    std::optional<QString> endDate;
    std::optional<qint64> responsibleWorkerId;
    std::optional<QString> responsibleWorkerName;
    QString createdAt;
    QString updatedAt;

    // Throws core::JsonError when "id", "name", "created_at" or "updated_at" is missing or of
    // another kind, or an optional key holds another kind.
    static Project fromJson(const QJsonObject &json);
    // The create and update body: "name"; "description", "start_date" and "end_date" only when
    // present and not empty; "responsible_worker_id" only when present (0 included).
    QJsonObject toJson() const;
    // "Project(id: …, name: …, startDate: …, endDate: …)".
    QString toString() const;

    // Two projects are the same project when their ids are.
    friend bool operator==(const Project &a, const Project &b) { return a.id == b.id; }
};

Q_DECLARE_METATYPE(Project)

namespace projectdates {

// The calendar-date part of an ISO 8601 text (before "T"), as the program writes dates.
QString calendarPart(const QString &iso);
// A date text of a record as "dd/MM/yyyy" (its calendar date as written, no zone conversion);
// "-" when absent or unreadable.
QString shownDate(const std::optional<QString> &iso);
// A date-time text as "dd/MM/yyyy HH:mm", read as written (no zone conversion); "-" when unreadable.
QString shownDateTime(const QString &iso);

} // namespace projectdates
