#pragma once
// The application-wide holder of the preset order notes, created by the application root at its
// first use: the list the cart-line editor offers, its 24-hour device copy, and the changes of
// the note management screen. Logout empties it and its copy (clear).
#include "core/change_notifier.h"
#include "models/notes/product_note.h"
#include "services/notes/product_note_service.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class ProductNoteProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductNoteProvider)

public:
    explicit ProductNoteProvider(QObject *parent = nullptr);

    const QList<ProductNote> &notes() const { return m_notes; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }

    // The fresh device copy unless forceRefresh, else the server's list (then saved). On a
    // failure `error` is set and a fresh copy, when there is one, still serves. Never fails.
    QCoro::Task<void> loadNotes(bool forceRefresh = false);
    QCoro::Task<void> reloadNotes() { return loadNotes(true); }
    // True when the server took the change; the list and the device copy follow it.
    QCoro::Task<bool> createNote(QString noteMessage, qint64 sequence);
    QCoro::Task<bool> updateNote(qint64 id, QString noteMessage, qint64 sequence);
    QCoro::Task<bool> deleteNote(qint64 id);
    void clear();
    void clearCache();

private:
    void begin();
    bool finish(bool ok, std::optional<QString> error);
    static std::optional<QList<ProductNote>> _loadFromCache();
    static void _saveToCache(const QList<ProductNote> &notes);
    void _sortNotes();
    static QString loadFailureMessage(const QString &failure);

    ProductNoteService m_service;
    QList<ProductNote> m_notes;
    bool m_isLoading = false;
    std::optional<QString> m_error;
};
