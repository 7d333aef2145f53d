/*
 * Thins out a parsed JSON answer: it walks nested lists and objects from the top, replaces
 * over-long lists with empty ones, and writes each changed child back into the copy of its parent.
 */
#include "services/api/aside_reading.h"

namespace {

QJsonValue shortened(const QJsonValue &value, qsizetype longest, int depth)
{
    // The outermost value is level 1 of 6, so a container on the seventh level comes back whole,
    // long or not.
    if (depth == 0)
        return value;
    if (value.isArray()) {
        QJsonArray list = value.toArray();
        // The limit itself still passes: with 64, a list of 64 entries stays and one of 65 becomes
        // [], still a list rather than null.
        if (list.size() > longest)
            return QJsonArray();
        for (auto it = list.begin(); it != list.end(); ++it) {
            const QJsonValue entry = *it;
            if (entry.isArray() || entry.isObject())
                *it = shortened(entry, longest, depth - 1);
        }
        return list;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue member = it.value();
        if (member.isArray() || member.isObject())
            it.value() = shortened(member, longest, depth - 1);
    }
    return object;
}

} // namespace

namespace asidereading {

QJsonValue withoutLongLists(const QJsonValue &value, qsizetype longest)
{
    return shortened(value, longest, 6);
}

} // namespace asidereading
