/*
 * Assembles the rows of form pages and reports how a save went. The builders hand back the widgets
 * a page has to update later, and the show functions set those from the current state; nothing
 * here connects signals, so the page calls them itself after each change. The tell functions show
 * a snack bar and, after a success, pop the page through its navigator.
 */
#include "widgets/form_rows.h"

#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace formrows {

// An empty `note` leaves the note line hidden. `errors` is not owned and must stay alive while the
// field is in use.
FormField *field(FormField::Kind kind, const QString &label, const QString &objectName, const QString &icon,
    const QString &note, ServerFieldErrors *errors, const QString &serverField, QWidget *parent)
{
    auto *made = new FormField(kind, label, parent);
    made->setObjectName(objectName);
    made->setIcon(icon);
    made->setNote(note);
    made->bindServerErrors(errors, serverField);
    return made;
}

// The second line depends on `editedName` holding a value, not on its text: an empty name still
// makes the label, and without a value the result is null.
QLabel *addHeading(QVBoxLayout *column, QWidget *card, const QString &icon, const QString &title,
    const std::optional<QString> &editedName)
{
    auto *head = new QHBoxLayout;
    head->addWidget(detailkit::iconLabel(icon, 32, AppTheme::kPrimary, card));
    auto *texts = new QVBoxLayout;
    texts->addWidget(detailkit::line(title, QStringLiteral("title"), card));
    QLabel *forName = nullptr;
    if (editedName) {
        forName = detailkit::plain(QStringLiteral("แก้ไขข้อมูลสำหรับ: ") + *editedName, QStringLiteral("muted"), card);
        texts->addWidget(forName);
    }
    head->addLayout(texts, 1);
    column->addLayout(head);
    return forName;
}

// The icon and the text line start blank; showActive(), or the caller, fills them once the switch
// has its first value.
SwitchRow addSwitchRow(QVBoxLayout *column, QWidget *card, const QString &title)
{
    SwitchRow row;
    auto *line = new QHBoxLayout;
    row.icon = new QLabel(card);
    line->addWidget(row.icon);
    auto *texts = new QVBoxLayout;
    texts->addWidget(detailkit::line(title, QStringLiteral("strong"), card));
    row.text = detailkit::plain(QString(), QStringLiteral("muted"), card);
    texts->addWidget(row.text);
    line->addLayout(texts, 1);
    row.toggle = new ToggleSwitch(card);
    line->addWidget(row.toggle);
    column->addLayout(line);
    return row;
}

// Reads the switch rather than taking a value, so call it after the switch has changed.
void showActive(const SwitchRow &row)
{
    const bool on = row.toggle->isChecked();
    row.text->setText(on ? QStringLiteral("เปิดใช้งาน") : QStringLiteral("ปิดใช้งาน"));
    AppTheme::setVariant(row.text, on ? QStringLiteral("success") : QStringLiteral("error"));
    row.icon->setPixmap(CustomIcons::materialIcon(
        QStringLiteral("power_settings_new"), 28, QColor(on ? AppTheme::kSuccess : AppTheme::kDanger)));
}

// Made without a text: showSaving() with `busy` false gives it its idle one.
QPushButton *saveButton(const QString &objectName, QWidget *parent)
{
    auto *save = new QPushButton(parent);
    save->setObjectName(objectName);
    save->setFixedHeight(AppTheme::kProminentButtonHeight);
    return save;
}

void showSaving(QPushButton *save, bool busy, const QString &idleText)
{
    // Being disabled, the button cannot start a second save by a click while the first runs.
    save->setEnabled(!busy);
    save->setText(busy ? QStringLiteral("กำลังบันทึก...") : idleText);
}

bool tellSaveOutcome(QWidget *page, const FormPage::RequestOutcome &outcome, const QString &doneText,
    const QString &failedPrefix, std::initializer_list<FormField *> recheck)
{
    core::SnackBarHost *host = core::SnackBarHost::of(page);
    switch (outcome.ending) {
    case FormPage::Ending::done:
        if (host)
            host->show(doneText, core::SnackBarHost::Kind::Success);
        if (core::Navigator *nav = core::Navigator::of(page))
            nav->pop(true);
        return true;
    case FormPage::Ending::dropped:
        return true;
    case FormPage::Ending::refused:
        // validate() puts the server's message before the field's own rule, so this marks the
        // fields the server refused. It needs those messages stored before this call.
        for (FormField *field : recheck)
            field->validate();
        if (host)
            host->show(outcome.message, core::SnackBarHost::Kind::Warning);
        return false;
    case FormPage::Ending::failed:
        if (host)
            host->show(failedPrefix + outcome.message, core::SnackBarHost::Kind::Error);
        return false;
    // Nothing is shown for this ending, and the page stays as it is.
    case FormPage::Ending::busy:
        return false;
    }
    // Reached only by a value outside the enumerators. With no default above, a compiler can warn
    // when a new ending is not handled.
    return false;
}

// An empty message also means no pop, even when `ok` is true: the page stays open.
void tellSaved(QWidget *page, bool ok, const QString &message)
{
    if (message.isEmpty())
        return;
    core::showSnack(page, message, ok ? core::SnackBarHost::Kind::Success : core::SnackBarHost::Kind::Error);
    if (ok)
        if (core::Navigator *nav = core::Navigator::of(page))
            nav->pop(true);
}

void addLabel(QVBoxLayout *column, const QString &text, QWidget *parent)
{
    column->addWidget(detailkit::plain(text, QStringLiteral("fieldLabel"), parent));
}

// The height is worked out once from the font at creation: with a line spacing of 18 it is 3 * 18
// + 24 = 78 pixels, and a later font change does not alter it.
QPlainTextEdit *notesBox(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *box = new QPlainTextEdit(text, parent);
    box->setObjectName(objectName);
    box->setFixedHeight(3 * box->fontMetrics().lineSpacing() + 24);
    return box;
}

} // namespace formrows
