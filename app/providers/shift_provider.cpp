/*
 * Holds the shift state in memory and mirrors it under five keys of the secure store. Construction
 * only schedules the restore, which runs from the event loop. After that, an ownership result
 * replaces the whole state and a clear resets it; both change the members first, then the store,
 * then notify, so listeners read the new values. Storage errors are logged here and do not reach
 * the caller.
 */
#include "providers/shift_provider.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/secure_store.h"
#include "services/shift_service.h"
#include "services/storage_service.h"
#include "utils/date_time.h"

#include <QJsonDocument>
#include <QTimer>

namespace {

const core::Logger kLog { QStringLiteral("ShiftProvider") };

using Keys = StorageService::Keys;

QString failureText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Throws for text that does not parse and also for valid JSON of another shape, such as "[1,2]";
// the key goes into the message to show which stored value was bad.
QJsonObject parseObject(const QString &text, const QString &key)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw core::JsonError(QStringLiteral("stored \"") + key + QStringLiteral("\" is not a JSON object"));
    return document.object();
}

// An absent value deletes its key, so a value from an earlier save cannot come back at the next
// restore.
void writeOrRemove(const QString &key, const std::optional<QString> &value)
{
    if (value)
        SecureStore::write(key, *value);
    else
        SecureStore::remove(key);
}

} // namespace

ShiftProvider::ShiftProvider(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_shiftService(std::make_unique<ShiftService>())
{
    // Tied to this object: if the provider is destroyed before the event loop turns, the restore
    // does not run.
    QTimer::singleShot(0, this, &ShiftProvider::_loadFromStorage);
}

// Defined here because the header only declares ShiftService, and the unique_ptr needs the
// complete type to delete it.
ShiftProvider::~ShiftProvider() = default;

void ShiftProvider::updateFromOwnershipResult(const ShiftOwnershipResult &result)
{
    m_ownershipStatus = result.status();
    m_blockingUsername = result.blockingUsername();
    m_userTerminal = result.terminal();
    m_lastUpdate = core::Clock::now();
    // A shift that comes with any other status is not kept, so a current shift set here goes
    // together with the owner status.
    m_currentShift = result.status() == ShiftOwnershipStatus::owner ? result.shift() : std::nullopt;
    _saveToStorage();
    notifyListeners();
}

void ShiftProvider::clearShiftData()
{
    m_currentShift.reset();
    m_userTerminal.reset();
    m_blockingUsername.reset();
    m_lastUpdate.reset();
    m_ownershipStatus = ShiftOwnershipStatus::noShift;
    // The stored keys go as well, otherwise the next start would restore the state just forgotten.
    _clearStorage();
    notifyListeners();
}

void ShiftProvider::_loadFromStorage()
{
    try {
        if (const auto shift = SecureStore::read(Keys::currentShift))
            m_currentShift = Shift::fromJson(parseObject(*shift, Keys::currentShift));
        // A status text that is not recognised reads as noShift instead of failing the restore;
        // without a stored status the member keeps its initial value.
        if (const auto status = SecureStore::read(Keys::shiftStatus))
            m_ownershipStatus = shiftOwnershipStatusFromText(*status).value_or(ShiftOwnershipStatus::noShift);
        if (const auto terminal = SecureStore::read(Keys::userTerminal))
            m_userTerminal = POSTerminal::fromJson(parseObject(*terminal, Keys::userTerminal));
        // Taken as it is, without parsing: a missing key leaves no blocking user.
        m_blockingUsername = SecureStore::read(Keys::blockingUsername);
        if (const auto updated = SecureStore::read(Keys::lastUpdated)) {
            const QDateTime time = datetime::parseIso(*updated);
            // An unreadable time is treated like bad JSON and ends the whole restore, not just
            // this field.
            if (!time.isValid())
                throw core::JsonError(QStringLiteral("stored \"last_updated\" is not an ISO-8601 time"));
            m_lastUpdate = time;
        }
        // Worked out for the log line only: owner status without a stored shift gives false.
        const bool canUsePos = m_ownershipStatus == ShiftOwnershipStatus::owner && m_currentShift.has_value();
        kLog.named(core::mark::phone,
            QStringLiteral("Loaded from storage - status: ") + shiftOwnershipStatusText(m_ownershipStatus)
                + QStringLiteral(", shift: ")
                + (m_currentShift ? QString::number(m_currentShift->id) : QStringLiteral("null"))
                + QStringLiteral(", canUsePOS: ") + (canUsePos ? QStringLiteral("true") : QStringLiteral("false")));
        notifyListeners();
    } catch (const std::exception &e) {
        kLog.named(core::mark::cross, QStringLiteral("Error loading from storage: ") + failureText(e));
        // One bad value drops all five keys, so the next start does not meet the same unreadable
        // data.
        _clearStorage();
    }
}

// Writes the members as they stand, so the caller has to set them all first. A failure is only
// logged, and the caller goes on to notify its listeners with the state in memory.
void ShiftProvider::_saveToStorage() const
{
    try {
        writeOrRemove(Keys::currentShift,
            m_currentShift ? std::optional<QString>(compactJson(m_currentShift->toJson())) : std::nullopt);
        SecureStore::write(Keys::shiftStatus, shiftOwnershipStatusText(m_ownershipStatus));
        writeOrRemove(Keys::userTerminal,
            m_userTerminal ? std::optional<QString>(compactJson(m_userTerminal->toJson())) : std::nullopt);
        writeOrRemove(Keys::blockingUsername, m_blockingUsername);
        if (m_lastUpdate)
            SecureStore::write(Keys::lastUpdated, datetime::toIsoLocal(*m_lastUpdate));
    } catch (const std::exception &e) {
        kLog.named(core::mark::cross, QStringLiteral("Error saving to storage: ") + failureText(e));
    }
}

void ShiftProvider::_clearStorage() const
{
    try {
        for (const QString &key :
            { Keys::currentShift, Keys::shiftStatus, Keys::userTerminal, Keys::blockingUsername, Keys::lastUpdated })
            SecureStore::remove(key);
    } catch (const std::exception &e) {
        kLog.named(core::mark::cross, QStringLiteral("Error clearing storage: ") + failureText(e));
    }
}
