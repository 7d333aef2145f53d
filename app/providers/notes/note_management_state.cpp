/*
 * Turns the state of the shared ProductNoteProvider into what the note screen shows and runs its
 * add, edit and delete actions. The provider's change signal is passed on as this object's own, so
 * the screen listens to one notifier. Each action checks the text, awaits the provider and then
 * reads the provider's error to build its Outcome. Provider and screen can go independently, so
 * the provider is held by QPointer and the actions check after the await that this object still
 * exists.
 */
#include "providers/notes/note_management_state.h"

#include "providers/notes/product_note_provider.h"

NoteManagementState::NoteManagementState(ProductNoteProvider &notes, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_notes(&notes)
{
    connect(&notes, &ProductNoteProvider::changed, this, &NoteManagementState::notifyListeners);
}

// The order matters: a running request hides an older result, and an error outranks the rows even
// when notes are held. A provider that has gone shows as loading.
NoteManagementState::Face NoteManagementState::face() const
{
    if (!m_notes || m_notes->isLoading())
        return Face::loading;
    if (m_notes->error())
        return Face::failed;
    return m_notes->notes().isEmpty() ? Face::empty : Face::rows;
}

const QList<ProductNote> &NoteManagementState::notes() const
{
    // Static because a reference is returned, which must stay valid when there is no provider.
    static const QList<ProductNote> none;
    return m_notes ? m_notes->notes() : none;
}

QString NoteManagementState::errorText() const
{
    return m_notes ? m_notes->error().value_or(QString()) : QString();
}

// Touches no member after the await, so it needs no guard on this object.
QCoro::Task<void> NoteManagementState::load()
{
    QPointer<ProductNoteProvider> notes = m_notes;
    if (notes)
        co_await notes->loadNotes();
}

QCoro::Task<void> NoteManagementState::reload()
{
    QPointer<ProductNoteProvider> notes = m_notes;
    if (notes)
        co_await notes->reloadNotes();
}

std::optional<QString> NoteManagementState::refusal(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("กรุณาใส่ข้อความหมายเหตุ");
    return std::nullopt;
}

// " 12 " gives 12; an empty text, "1.5" or a number too large for 64 bits gives the fallback.
qint64 NoteManagementState::sequenceOf(const QString &typed, qint64 fallback)
{
    bool ok = false;
    const qint64 number = typed.trimmed().toLongLong(&ok);
    return ok ? number : fallback;
}

QString NoteManagementState::deleteQuestion(const QString &text)
{
    return QStringLiteral("ต้องการลบ \"") + text + QStringLiteral("\" ใช่หรือไม่?");
}

// Call it straight after the provider's change: the error read here is the one that change left,
// and a later request resets it. A general text stands in when there is none or the provider has
// gone.
Outcome NoteManagementState::ending(bool ok, const QString &success) const
{
    if (ok)
        return Outcome { true, success };
    const QString error = errorText();
    return Outcome { false, error.isEmpty() ? QStringLiteral("เกิดข้อผิดพลาด") : error };
}

QCoro::Task<Outcome> NoteManagementState::addNote(Entry entry)
{
    const QPointer<NoteManagementState> alive(this);
    QPointer<ProductNoteProvider> notes = m_notes;
    // The blank check is repeated here, so a blank text never reaches the provider whatever the
    // dialog did.
    if (!notes || refusal(entry.text))
        co_return Outcome {};
    const bool ok = co_await notes->createNote(entry.text.trimmed(), sequenceOf(entry.sequence, 0));
    if (!alive)
        co_return Outcome {};
    co_return ending(ok, QStringLiteral("เพิ่มหมายเหตุสำเร็จ"));
}

// Note and entry are taken by value because the coroutine may run on after the dialog that
// supplied them has closed.
QCoro::Task<Outcome> NoteManagementState::editNote(ProductNote note, Entry entry)
{
    const QPointer<NoteManagementState> alive(this);
    QPointer<ProductNoteProvider> notes = m_notes;
    if (!notes || refusal(entry.text))
        co_return Outcome {};
    const bool ok
        = co_await notes->updateNote(note.id, entry.text.trimmed(), sequenceOf(entry.sequence, note.sequence));
    if (!alive)
        co_return Outcome {};
    co_return ending(ok, QStringLiteral("แก้ไขหมายเหตุสำเร็จ"));
}

QCoro::Task<Outcome> NoteManagementState::deleteNote(qint64 id)
{
    const QPointer<NoteManagementState> alive(this);
    QPointer<ProductNoteProvider> notes = m_notes;
    if (!notes)
        co_return Outcome {};
    const bool ok = co_await notes->deleteNote(id);
    if (!alive)
        co_return Outcome {};
    co_return ending(ok, QStringLiteral("ลบหมายเหตุสำเร็จ"));
}
