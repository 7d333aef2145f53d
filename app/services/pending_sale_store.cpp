/*
 * Turns a PendingSale into compact JSON text and back, in one SecureStore entry that load, save
 * and clear reach by the same key.
 */
#include "services/pending_sale_store.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/secure_store.h"

#include <QJsonDocument>

namespace {

const core::Logger kLog { QStringLiteral("PendingSaleStore") };

} // namespace

QString PendingSaleStore::storeKey()
{
    return QStringLiteral("pending_sale");
}

std::optional<PendingSale> PendingSaleStore::load()
{
    // Stands outside the try, so a failure of the read itself is not mistaken for an absent
    // record.
    const std::optional<QString> text = SecureStore::read(storeKey());
    if (!text || text->isEmpty())
        return std::nullopt;
    try {
        const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
        // Text that does not parse gives a null document, so broken text and a JSON array both end
        // here.
        if (!document.isObject())
            throw core::JsonError(QStringLiteral("pending sale: not a JSON object"));
        return PendingSale::fromJson(document.object());
    } catch (const core::JsonError &error) {
        kLog.failure(QStringLiteral("Unreadable pending sale: ") + error.message());
    }
    return std::nullopt;
}

void PendingSaleStore::save(const PendingSale &pending)
{
    SecureStore::writeUtf8(storeKey(), QJsonDocument(pending.toJson()).toJson(QJsonDocument::Compact));
}

void PendingSaleStore::clear()
{
    SecureStore::remove(storeKey());
}
