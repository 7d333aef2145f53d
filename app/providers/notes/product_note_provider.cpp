/*
 * Holds the product notes in memory, keeps a timed copy in the preference store and carries
 * changes to the server. Every request runs between begin and finish, which set the loading flag
 * and error and notify the listeners. Loading prefers a fresh stored copy and asks the server
 * otherwise; a change is sent to the server first and enters the list and the stored copy only
 * once accepted. The provider may be destroyed while a request is out, so each coroutine checks
 * its alive guard before using members again.
 */
#include "providers/notes/product_note_provider.h"

#include "core/clock.h"
#include "core/coro.h"
#include "models/shared/record_json.h"
#include "services/api/api_exceptions.h"
#include "services/storage/cache_age.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {

const core::Logger kLog { QStringLiteral("ProductNoteProvider") };
using Keys = StorageService::Keys;

void say(const QString &text)
{
    kLog.named(text);
}

} // namespace

ProductNoteProvider::ProductNoteProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

// Sorts a failure by words in its text, case-sensitively, and the first match wins: "Connection
// closed (401)" gives the expired-session message because 401 is tested before Connection. A text
// that matches nothing is shown as it is after a general line.
QString ProductNoteProvider::loadFailureMessage(const QString &failure)
{
    if (failure.contains(u"Shop not found") || failure.contains(u"SHOP_NOT_FOUND"))
        return QStringLiteral("ไม่พบข้อมูลร้านค้า\nกรุณาตรวจสอบการตั้งค่า Shop ในระบบ Backend");
    if (failure.contains(u"401") || failure.contains(u"Unauthorized"))
        return QStringLiteral("เซสชันหมดอายุ กรุณาเข้าสู่ระบบใหม่");
    if (failure.contains(u"Connection") || failure.contains(u"SocketException"))
        return QStringLiteral("ไม่สามารถเชื่อมต่อกับ Server ได้\nกรุณาตรวจสอบการเชื่อมต่ออินเทอร์เน็ต");
    return QStringLiteral("ไม่สามารถโหลดหมายเหตุสินค้าได้\n") + failure;
}

// Clears the previous error, so an error seen after finish belongs to the request that just ended.
void ProductNoteProvider::begin()
{
    m_isLoading = true;
    m_error.reset();
    notifyListeners();
}

// Returns `ok` unchanged so that callers can end with it in one statement. Not to be called once
// the provider has gone, as it writes members and notifies.
bool ProductNoteProvider::finish(bool ok, std::optional<QString> error)
{
    if (error) {
        // Logged before the move, after which the text can no longer be relied on.
        say(*error);
        m_error = std::move(error);
    }
    m_isLoading = false;
    notifyListeners();
    return ok;
}

// Gives none for a missing, stale or unreadable copy alike, so a damaged cache leads to a server
// request and not to an error. It leaves m_notes alone; the caller assigns the result.
std::optional<QList<ProductNote>> ProductNoteProvider::_loadFromCache()
{
    try {
        const auto text = PreferenceStore::string(Keys::productNotesCache);
        const auto saved = PreferenceStore::integer(Keys::productNotesCacheTime);
        if (!text || !saved) {
            say(QStringLiteral("No notes cache found"));
            return std::nullopt;
        }
        // Used for the log lines only; CacheAge decides on staleness. The divisions round down:
        // 5400000 ms reads as 1 hour, or as 90 minutes.
        const qint64 ageMsecs = core::Clock::nowMsecsSinceEpoch() - *saved;
        if (CacheAge::isStale(CacheCopy::ProductNotes, saved)) {
            say(QStringLiteral("Notes cache too old (%1 hours)").arg(ageMsecs / 3600000));
            return std::nullopt;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
        if (!doc.isArray())
            throw core::JsonError(QStringLiteral("the notes cache is no JSON list"));
        QList<ProductNote> notes = recordjson::listOf<ProductNote>(doc.array(), QStringLiteral("notes cache"));
        say(QStringLiteral("Loaded %1 notes from cache (age %2 minutes)").arg(notes.size()).arg(ageMsecs / 60000));
        return notes;
    } catch (...) {
        say(QStringLiteral("Failed to read notes cache: ") + describeCurrentFailure());
        return std::nullopt;
    }
}

// Stamps the copy with the current time, so saving after a local change also restarts its age. A
// failure is only logged: the list in memory stays valid and the user's change still counts as
// done.
void ProductNoteProvider::_saveToCache(const QList<ProductNote> &notes)
{
    try {
        QJsonArray array;
        for (const ProductNote &note : notes)
            array.append(note.toJson());
        // The text is written before its time. If the second write fails, the new text carries the
        // old time or none, and so counts as older than it is rather than fresher.
        PreferenceStore::setValue(
            Keys::productNotesCache, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
        PreferenceStore::setValue(Keys::productNotesCacheTime, QJsonValue(core::Clock::nowMsecsSinceEpoch()));
        say(QStringLiteral("Saved %1 notes to cache").arg(notes.size()));
    } catch (...) {
        say(QStringLiteral("Failed to save notes cache: ") + describeCurrentFailure());
    }
}

// Orders by sequence, then by id where sequences are equal: sequence/id pairs 2/5, 1/9, 1/3 become
// 1/3, 1/9, 2/5.
void ProductNoteProvider::_sortNotes()
{
    std::stable_sort(m_notes.begin(), m_notes.end(), [](const ProductNote &a, const ProductNote &b) {
        return a.sequence != b.sequence ? a.sequence < b.sequence : a.id < b.id;
    });
}

// A fresh stored copy ends the load without a request, unless `forceRefresh` is set. Lists from
// the cache or the server are kept in the order they arrive.
QCoro::Task<void> ProductNoteProvider::loadNotes(bool forceRefresh)
{
    auto alive = core::aliveGuard(this);
    begin();
    if (!forceRefresh) {
        if (auto cached = _loadFromCache()) {
            m_notes = *cached;
            finish(true, std::nullopt);
            co_return;
        }
    }
    std::optional<QString> failure;
    try {
        QList<ProductNote> notes = co_await m_service.getAllNotes();
        if (!alive)
            co_return;
        m_notes = notes;
        say(QStringLiteral("Loaded %1 notes from server").arg(notes.size()));
        _saveToCache(notes);
    } catch (...) {
        // The text is built here because the exception is current only inside the handler; the
        // members wait for the guard below.
        failure = loadFailureMessage(describeCurrentFailure());
    }
    if (!alive)
        co_return;
    // Helps mainly after a forced refresh, since otherwise the same copy was already turned down
    // above. A stale copy is not used here either, and the error is reported even when cached
    // notes are shown.
    if (failure) {
        if (auto cached = _loadFromCache()) {
            say(QStringLiteral("Using cached notes as fallback"));
            m_notes = *cached;
        }
    }
    finish(!failure, failure);
}

// Takes the message by value, since the coroutine outlives the caller's argument while it waits.
// On a failure the list and the stored copy stay unchanged.
QCoro::Task<bool> ProductNoteProvider::createNote(QString noteMessage, qint64 sequence)
{
    auto alive = core::aliveGuard(this);
    begin();
    try {
        const std::optional<ProductNote> created = co_await m_service.createNote(noteMessage, sequence);
        if (!alive)
            co_return false;
        if (!created)
            co_return finish(false, QStringLiteral("Failed to create note"));
        // The server's version is added, not the arguments, so the note carries the id the server
        // answered with.
        m_notes.append(*created);
        _sortNotes();
        _saveToCache(m_notes);
        say(QStringLiteral("Created note: ") + created->noteMessage);
        co_return finish(true, std::nullopt);
    } catch (...) {
        if (!alive)
            co_return false;
        co_return finish(false, QStringLiteral("Error creating note: ") + describeCurrentFailure());
    }
}

QCoro::Task<bool> ProductNoteProvider::updateNote(qint64 id, QString noteMessage, qint64 sequence)
{
    auto alive = core::aliveGuard(this);
    begin();
    try {
        const std::optional<ProductNote> updated = co_await m_service.updateNote(id, noteMessage, sequence);
        if (!alive)
            co_return false;
        // Searched only after the await: a load running meanwhile may have replaced the list, and
        // an iterator taken earlier would be invalid. A note no longer in the list ends as a
        // failure.
        const auto found
            = std::find_if(m_notes.begin(), m_notes.end(), [id](const ProductNote &note) { return note.id == id; });
        if (!updated || found == m_notes.end())
            co_return finish(false, QStringLiteral("Failed to update note"));
        *found = *updated;
        // The sequence may have changed, so the note may have to move.
        _sortNotes();
        _saveToCache(m_notes);
        say(QStringLiteral("Updated note %1").arg(id));
        co_return finish(true, std::nullopt);
    } catch (...) {
        if (!alive)
            co_return false;
        co_return finish(false, QStringLiteral("Error updating note: ") + describeCurrentFailure());
    }
}

QCoro::Task<bool> ProductNoteProvider::deleteNote(qint64 id)
{
    auto alive = core::aliveGuard(this);
    begin();
    try {
        const bool deleted = co_await m_service.deleteNote(id);
        if (!alive)
            co_return false;
        if (!deleted)
            co_return finish(false, QStringLiteral("Failed to delete note"));
        // Removing keeps the remaining order, so no sort follows. An id not in the list removes
        // nothing and still counts as success.
        m_notes.removeIf([id](const ProductNote &note) { return note.id == id; });
        _saveToCache(m_notes);
        say(QStringLiteral("Deleted note %1").arg(id));
        co_return finish(true, std::nullopt);
    } catch (...) {
        if (!alive)
            co_return false;
        co_return finish(false, QStringLiteral("Error deleting note: ") + describeCurrentFailure());
    }
}

// Empties memory and the stored copy without asking the server. Listeners are told last, when
// nothing of the old notes is left to read.
void ProductNoteProvider::clear()
{
    m_notes.clear();
    m_isLoading = false;
    m_error.reset();
    clearCache();
    say(QStringLiteral("All data cleared"));
    notifyListeners();
}

// Swallows store failures, so clear always gets to its notification. Losing either entry is enough
// for _loadFromCache to find no cache.
void ProductNoteProvider::clearCache()
{
    try {
        PreferenceStore::remove(Keys::productNotesCache);
        PreferenceStore::remove(Keys::productNotesCacheTime);
        say(QStringLiteral("Cache cleared"));
    } catch (...) {
        say(QStringLiteral("Failed to clear cache: ") + describeCurrentFailure());
    }
}
