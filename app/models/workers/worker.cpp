/*
 * Reads workers and pages of workers from JSON and writes a single worker back. A page unwraps its
 * container, hands each element to the worker reader and then picks up the paging numbers, so one
 * bad element fails the whole page. Texts, flags and numbers go through core::JsonReader, while
 * dates are looked up directly in the object.
 */
#include "models/workers/worker.h"

#include "core/clock.h"
#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "utils/date_time.h"

namespace {

// The first of two keys that holds a text, parsed; none when neither does.
std::optional<QDateTime> workerDateOf(const QJsonObject &json, const QString &camel, const QString &snake)
{
    for (const QString &key : { camel, snake }) {
        const QJsonValue value = json.value(key);
        // A null or a number under the camelCase key does not end the search: with createdAt null
        // and created_at a text, the second is used.
        if (!value.isString())
            continue;
        const QDateTime time = datetime::parseIso(value.toString());
        // A text that does not parse fails at once, even if the other key holds a good date, and
        // the message names the key that was read.
        if (!time.isValid())
            throw core::JsonError(QStringLiteral("JSON field \"worker.%1\": not an ISO-8601 date-time").arg(key));
        return time;
    }
    return std::nullopt;
}

int intOf(const core::JsonReader &reader, std::initializer_list<QString> keys, int fallback)
{
    return static_cast<int>(reader.maybeIntOf(keys).value_or(fallback));
}

} // namespace

Worker Worker::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("worker"));
    Worker worker;
    worker.id = reader.optInt(QStringLiteral("id"), 0);
    worker.name = reader.optString(QStringLiteral("name"));
    worker.phone = reader.optString(QStringLiteral("phone"));
    worker.isActive = reader.maybeBoolOf({ QStringLiteral("isActive"), QStringLiteral("is_active") }).value_or(true);
    // Read once so that a worker with neither date gets the same instant in both fields, not two
    // slightly different ones.
    const QDateTime now = core::Clock::now();
    worker.createdAt = workerDateOf(json, QStringLiteral("createdAt"), QStringLiteral("created_at")).value_or(now);
    worker.updatedAt = workerDateOf(json, QStringLiteral("updatedAt"), QStringLiteral("updated_at")).value_or(now);
    // Has no fallback to now: a filled-in date would be written out by toJson as if the worker had
    // been deleted.
    worker.deletedAt = workerDateOf(json, QStringLiteral("deletedAt"), QStringLiteral("deleted_at"));
    return worker;
}

QJsonObject Worker::toJson() const
{
    QJsonObject json {
        { QStringLiteral("id"), id },
        { QStringLiteral("name"), name },
        { QStringLiteral("phone"), phone },
        { QStringLiteral("isActive"), isActive },
        { QStringLiteral("createdAt"), recordjson::dateTimeText(createdAt) },
        { QStringLiteral("updatedAt"), recordjson::dateTimeText(updatedAt) },
    };
    if (deletedAt)
        json.insert(QStringLiteral("deletedAt"), recordjson::dateTimeText(*deletedAt));
    return json;
}

// The parameters are prefixed with "new" because plain names would hide the members used as
// fallbacks. The id and all three dates carry over unchanged, updatedAt included.
Worker Worker::copyWith(
    std::optional<QString> newName, std::optional<QString> newPhone, std::optional<bool> newIsActive) const
{
    Worker copy = *this;
    copy.name = std::move(newName).value_or(name);
    copy.phone = std::move(newPhone).value_or(phone);
    copy.isActive = newIsActive.value_or(isActive);
    return copy;
}

QString Worker::toString() const
{
    return QStringLiteral("Worker(id: ") + QString::number(id) + QStringLiteral(", name: ") + name
        + QStringLiteral(", phone: ") + phone + QStringLiteral(", isActive: ")
        + (isActive ? QStringLiteral("true") : QStringLiteral("false")) + u')';
}

WorkerPage WorkerPage::fromJson(const QJsonObject &body)
{
    const core::JsonReader outer(body, QStringLiteral("workers"));
    const QJsonObject container = outer.maybeObject(QStringLiteral("data")).value_or(body);
    const core::JsonReader reader(container, QStringLiteral("workers"));
    WorkerPage page;
    for (const QJsonValue &item : reader.maybeArray(QStringLiteral("workers")).value_or(QJsonArray())) {
        if (!item.isObject())
            throw core::JsonError(QStringLiteral("JSON field \"workers.workers\": an element is not an object"));
        page.workers.append(Worker::fromJson(item.toObject()));
    }
    // Without pagination an empty object is read instead, so each number takes its fallback: page
    // 1 of 1 with a total of 0, even if the list holds workers.
    const core::JsonReader paging(
        reader.maybeObject(QStringLiteral("pagination")).value_or(QJsonObject()), QStringLiteral("workers.pagination"));
    page.currentPage = intOf(paging, { QStringLiteral("currentPage"), QStringLiteral("current_page") }, 1);
    page.total = intOf(paging, { QStringLiteral("total") }, 0);
    page.totalPages = intOf(paging, { QStringLiteral("totalPages"), QStringLiteral("total_pages") }, 1);
    paging.maybeIntOf({ QStringLiteral("perPage"), QStringLiteral("per_page") }); // must be an integer when present
    return page;
}
