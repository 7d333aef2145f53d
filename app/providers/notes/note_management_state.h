#pragma once
// What the note management screen decides over the application-wide ProductNoteProvider: the
// face of its body, the rule of the add and edit dialogs (a blank text is refused with the dialog
// left open), how a typed sequence is read, and each change with the snack bar it ends with.
// Owned by its screen.
#include "core/change_notifier.h"
#include "models/notes/product_note.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class ProductNoteProvider;

class NoteManagementState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteManagementState)

public:
    enum class Face { loading, failed, empty, rows };
    // What a dialog answers: the text and the sequence as typed.
    struct Entry
    {
        QString text;
        QString sequence;
    };

    explicit NoteManagementState(ProductNoteProvider &notes, QObject *parent = nullptr);

    Face face() const;
    const QList<ProductNote> &notes() const;
    QString errorText() const;

    // The device copy when fresh, else the server's; reload always asks the server.
    QCoro::Task<void> load();
    QCoro::Task<void> reload();

    // "กรุณาใส่ข้อความหมายเหตุ" for a text that is blank once trimmed; none when it may be saved.
    static std::optional<QString> refusal(const QString &text);
    // The typed sequence as a whole number, `fallback` when it is none.
    static qint64 sequenceOf(const QString &typed, qint64 fallback);
    // "ต้องการลบ "<text>" ใช่หรือไม่?"
    static QString deleteQuestion(const QString &text);

    // A new note: a sequence that is no number saves 0.
    QCoro::Task<Outcome> addNote(Entry entry);
    // An edit: a sequence that is no number keeps the note's own.
    QCoro::Task<Outcome> editNote(ProductNote note, Entry entry);
    QCoro::Task<Outcome> deleteNote(qint64 id);

private:
    Outcome ending(bool ok, const QString &success) const;

    QPointer<ProductNoteProvider> m_notes;
};
