#pragma once
// Widgets shared by the user form and the password page: the busy indicator in the title bar,
// the centred scrolling column of the form, the heading with an icon, and the indicator that
// stands in place of a button's text while it works; the cancel and submit buttons under the
// form and what a submission shows when it ends.
#include <QMap>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class PageScaffold;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace userform {

// A small white indicator in the title bar's actions, hidden until shown.
QProgressBar *addTitleProgress(PageScaffold *scaffold);
// A scrolling column of at most 640 pixels centred in the page body; add the form to its layout
// (a QVBoxLayout).
QWidget *scrollingColumn(PageScaffold *scaffold);
// An icon with a title and, when not empty, a line under it.
QWidget *heading(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent);
// An indicator centred in the button, hidden until shown.
QProgressBar *buttonProgress(QPushButton *button);

// The cancel and submit buttons of a form; `progress` stands in the submit button while it works.
struct FormButtons final
{
    QPushButton *cancel = nullptr;
    QPushButton *submit = nullptr;
    QProgressBar *progress = nullptr;
};

// Adds the buttons side by side to `column` (a layout of `content`), named `<prefix>Cancel` and
// `<prefix>Submit`; cancel pops the page with nothing. The caller connects submit.
FormButtons addFormButtons(QVBoxLayout *column, QWidget *content, const QString &prefix, const QString &submitText);
// While submitting both buttons are off, the submit text gives way to its indicator and the
// title bar's indicator shows; otherwise submit reads `idleText`.
void showSubmitting(const FormButtons &buttons, QProgressBar *titleProgress, bool submitting, const QString &idleText);
// A submission went through: pops the page with true and confirms with `text`.
void closeWithSuccess(QWidget *page, const QString &text);
// A submission failed: a refusal field by field hands its messages to `applyFieldErrors` and
// warns with its text; anything else shows "เกิดข้อผิดพลาด: <why>".
void reportSubmitFailure(QWidget *page, const std::exception_ptr &failure,
    const std::function<void(QMap<QString, QStringList>)> &applyFieldErrors);
// How a submission ended: without a failure the page closes with `successText`, else the
// failure is reported as above.
void reportSubmission(QWidget *page, const std::exception_ptr &failure, const QString &successText,
    const std::function<void(QMap<QString, QStringList>)> &applyFieldErrors);

} // namespace userform
