/*
 * Writes the cart being rung up as one JSON row and rebuilds it from that row. Each save looks up
 * the user id and the open shift id afresh and stores them beside the cart; load hands them back
 * as written and leaves comparing them with the present user and shift to its caller. A row that
 * cannot be turned into a cart is logged and removed, so the next load finds nothing.
 */
#include "services/selling/kept_cart_store.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/api_exceptions.h"
#include "services/api/base_api_service.h"
#include "services/storage/secure_store.h"
#include "services/storage/store_keys.h"

#include <QJsonDocument>

namespace {

const core::Logger kLog { QStringLiteral("KeptCartStore") };

// A missing id is written as JSON null, which keptCartIdOf reads back as none.
QJsonValue keptCartId(const std::optional<qint64> &id)
{
    return id ? QJsonValue(*id) : QJsonValue();
}

std::optional<qint64> keptCartIdOf(const QJsonValue &value)
{
    return value.isDouble() ? std::optional<qint64>(value.toInteger()) : std::nullopt;
}

// An empty text is still a note; only a missing or non-text member gives none.
std::optional<QString> keptCartNoteOf(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

QString KeptCartStore::storeKey()
{
    return QStringLiteral("cart_in_progress");
}

std::optional<qint64> KeptCartStore::currentUserId()
{
    const std::optional<QJsonObject> user = BaseApiService::getStoredUserData();
    return user ? core::JsonReader::toInteger(user->value(u"id")) : std::nullopt;
}

std::optional<qint64> KeptCartStore::openShiftId()
{
    const std::optional<QString> text = SecureStore::read(StoreKeys::currentShift);
    if (!text || text->isEmpty())
        return std::nullopt;
    // Only its id and status count here: the rest of the record is the shift holder's to read.
    const QJsonObject shift = QJsonDocument::fromJson(text->toUtf8()).object();
    // Text that does not parse becomes an empty object, whose status is not "open", so it ends
    // here like a closed shift.
    if (shift.value(u"status").toString() != u"open")
        return std::nullopt;
    return core::JsonReader::toInteger(shift.value(u"id"));
}

void KeptCartStore::save(const HeldBill &cart, const std::optional<QString> &note1, const std::optional<QString> &note2)
{
    QJsonObject row { { QStringLiteral("user_id"), keptCartId(currentUserId()) },
        { QStringLiteral("shift_id"), keptCartId(openShiftId()) }, { QStringLiteral("cart"), cart.toJson() } };
    // A note that is none gets no member in the row, while an empty note is written and comes back
    // empty.
    if (note1)
        row.insert(QStringLiteral("sale_note1"), *note1);
    if (note2)
        row.insert(QStringLiteral("sale_note2"), *note2);
    SecureStore::writeUtf8(storeKey(), QJsonDocument(row).toJson(QJsonDocument::Compact));
}

std::optional<KeptCart> KeptCartStore::load()
{
    // Read outside the try, so a store failure reaches the caller and does not remove the row.
    const std::optional<QString> text = SecureStore::read(storeKey());
    if (!text || text->isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    try {
        // Text that fails to parse gives a document that is no object. Throwing sends it down the
        // same remove-and-answer-none path as a failure inside HeldBill::fromJson.
        if (!document.isObject())
            throw core::JsonError(QStringLiteral("not an object"));
        const QJsonObject row = document.object();
        return KeptCart { keptCartIdOf(row.value(u"user_id")), keptCartIdOf(row.value(u"shift_id")),
            HeldBill::fromJson(row.value(u"cart").toObject()), keptCartNoteOf(row.value(u"sale_note1")),
            keptCartNoteOf(row.value(u"sale_note2")) };
    } catch (const std::exception &failure) {
        kLog.failure(QStringLiteral("Unreadable kept cart removed: ") + describeFailure(failure));
        clear();
        return std::nullopt;
    }
}

void KeptCartStore::clear()
{
    SecureStore::remove(storeKey());
}
