#pragma once
// Rows the back-office form pages are built from: a labelled field tied to the form's server
// messages, the heading card's icon and titles, a row with an on/off switch, the save button's
// busy face and what a save tells when it ends. Each piece is owned by the page it is added to.
#include "providers/shared/form_page.h"
#include "widgets/form_field.h"

#include <QString>
#include <initializer_list>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
class ServerFieldErrors;
class ToggleSwitch;

namespace formrows {

// A field named `objectName` with a leading icon and a note under it, whose check shows the
// server's message for `serverField` first.
FormField *field(FormField::Kind kind, const QString &label, const QString &objectName, const QString &icon,
    const QString &note, ServerFieldErrors *errors, const QString &serverField, QWidget *parent);

// The heading of a form's first card: a 32-pixel icon beside the title and, for a record being
// edited, "แก้ไขข้อมูลสำหรับ: <name>" under it (that label is returned; none for a new record).
QLabel *addHeading(QVBoxLayout *column, QWidget *card, const QString &icon, const QString &title,
    const std::optional<QString> &editedName);

// A row of a card: an icon, a title over a line of text, and a switch at its end.
struct SwitchRow
{
    QLabel *icon = nullptr;
    QLabel *text = nullptr;
    ToggleSwitch *toggle = nullptr;
};
SwitchRow addSwitchRow(QVBoxLayout *column, QWidget *card, const QString &title);
// Shows a "use" switch's state in its row: "เปิดใช้งาน" in green or "ปิดใช้งาน" in red, with the
// power icon in the same tone.
void showActive(const SwitchRow &row);

// A form's prominent save button, named `objectName`; the caller connects it.
QPushButton *saveButton(const QString &objectName, QWidget *parent);
// The save button off and reading "กำลังบันทึก..." while saving, else on and reading `idleText`.
void showSaving(QPushButton *save, bool busy, const QString &idleText);

// Tells how a save ended. Done: `doneText` as a success and the page pops with true. Refused:
// `recheck` is checked again (so the server's messages show) and the server's text warns. Failed:
// `failedPrefix` and the reason as an error. True when the page is gone or going (done, dropped):
// the caller then touches nothing of it.
bool tellSaveOutcome(QWidget *page, const FormPage::RequestOutcome &outcome, const QString &doneText,
    const QString &failedPrefix, std::initializer_list<FormField *> recheck);
// Tells a save's answer from a form's own state: nothing without a message, else the message as
// a success (the page then pops with true) or as an error.
void tellSaved(QWidget *page, bool ok, const QString &message);

// A field's label in the forms' look, added to `column` above the field that follows.
void addLabel(QVBoxLayout *column, const QString &text, QWidget *parent);
// A text box three lines tall for notes or a description, holding `text`.
QPlainTextEdit *notesBox(const QString &text, const QString &objectName, QWidget *parent);

} // namespace formrows
