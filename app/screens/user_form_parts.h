#pragma once
// Widgets shared by the user form and the password page: the busy indicator in the title bar,
// the centred scrolling column of the form, the heading with an icon, and the indicator that
// stands in place of a button's text while it works.
#include <QString>

class PageScaffold;
class QProgressBar;
class QPushButton;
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

} // namespace userform
