#pragma once
// The preset order notes ("/product-note-management"): one card per note in the holder's order,
// with its sequence, an edit and a delete; the add button and the edit open a dialog that
// refuses a blank text and stays open. The body follows the shared notes holder.
#include "models/notes/product_note.h"
#include "providers/notes/note_management_state.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class ProductNoteManagementScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductNoteManagementScreen)

public:
    explicit ProductNoteManagementScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ProductNoteManagementScreen() override;

    NoteManagementState &state() { return m_state; }

    QCoro::Task<void> showAddNoteDialog();
    QCoro::Task<void> showEditNoteDialog(ProductNote note);
    QCoro::Task<void> showDeleteConfirmDialog(ProductNote note);

private:
    // The add or edit dialog over this screen; its "บันทึก" accepts only a text that is not blank.
    QDialog *noteDialog(const QString &title, const NoteManagementState::Entry &entry, bool withHints);
    // That dialog's entry once it was saved; none when it was cancelled or went away.
    QCoro::Task<std::optional<NoteManagementState::Entry>> askNote(
        QString title, NoteManagementState::Entry entry, bool withHints);
    void refresh();
    void rebuildCards();
    void tell(const Outcome &outcome);
    void run(QCoro::Task<void> task);

    NoteManagementState m_state;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorText = nullptr;
    QVBoxLayout *m_cardColumn = nullptr;
    QPushButton *m_addButton = nullptr;
    QToolButton *m_refreshButton = nullptr;
};
