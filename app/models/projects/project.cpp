/*
 * Reads project records, writes the body that is sent for them and formats their date texts for
 * display. Project keeps its dates as plain strings and fromJson does not parse them; the
 * projectdates functions do so when a date is shown, so a malformed date text still loads and
 * appears as "-". Project::toJson is not the reverse of fromJson: it leaves out the id, the
 * worker's name and both timestamps.
 */
#include "models/projects/project.h"

#include "core/json_reader.h"
#include "utils/date_time.h"

namespace projectdates {

QString calendarPart(const QString &iso)
{
    // "2024-03-05T10:30:00Z" gives "2024-03-05". A text without "T" comes back whole, so this does
    // not shorten "2024-03-05 10:30".
    const qsizetype cut = iso.indexOf(u'T');
    return cut < 0 ? iso : iso.left(cut);
}

QString shownDate(const std::optional<QString> &iso)
{
    if (!iso || iso->isEmpty())
        return QStringLiteral("-");
    // QDate::fromString needs the whole text to fit the pattern, so left(10) drops whatever
    // follows the day: "2024-03-05 10:30" becomes "2024-03-05" and shows as "05/03/2024". An
    // impossible day such as "2024-02-30" gives an invalid date and so "-".
    const QDate date = QDate::fromString(calendarPart(*iso).left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

QString shownDateTime(const QString &iso)
{
    const QDateTime time = datetime::parseIso(iso);
    if (!time.isValid())
        return QStringLiteral("-");
    // As written: a UTC text is shown in UTC, a local one as it is.
    return time.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace projectdates

Project Project::fromJson(const QJsonObject &json)
{
    const core::JsonReader r(json, QStringLiteral("Project"));
    Project p;
    p.id = r.requireInt(QStringLiteral("id"));
    p.name = r.requireString(QStringLiteral("name"));
    p.description = r.maybeString(QStringLiteral("description"));
    p.startDate = r.maybeString(QStringLiteral("start_date"));
    p.endDate = r.maybeString(QStringLiteral("end_date"));
    p.responsibleWorkerId = r.maybeInt(QStringLiteral("responsible_worker_id"));
    p.responsibleWorkerName = r.maybeString(QStringLiteral("responsible_worker_name"));
    p.createdAt = r.requireString(QStringLiteral("created_at"));
    p.updatedAt = r.requireString(QStringLiteral("updated_at"));
    return p;
}

QJsonObject Project::toJson() const
{
    // The name goes in even when empty. For the optional texts below, an empty value and an absent
    // one give the same body, without the key.
    QJsonObject body { { QStringLiteral("name"), name } };
    if (description && !description->isEmpty())
        body.insert(QStringLiteral("description"), *description);
    if (startDate && !startDate->isEmpty())
        body.insert(QStringLiteral("start_date"), *startDate);
    if (endDate && !endDate->isEmpty())
        body.insert(QStringLiteral("end_date"), *endDate);
    if (responsibleWorkerId)
        body.insert(QStringLiteral("responsible_worker_id"), *responsibleWorkerId);
    return body;
}

QString Project::toString() const
{
    // "null" stands for an absent date only; a date that is present but empty prints as nothing
    // after its label.
    return QStringLiteral("Project(id: ") + QString::number(id) + QStringLiteral(", name: ") + name
        + QStringLiteral(", startDate: ") + startDate.value_or(QStringLiteral("null")) + QStringLiteral(", endDate: ")
        + endDate.value_or(QStringLiteral("null")) + u')';
}
