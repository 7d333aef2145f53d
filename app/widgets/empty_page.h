#pragma once
// The face a page or a list shows while it has nothing to show: a big grey icon over a title and
// a hint, centred. Every such face is made here, so they all look alike.
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace emptypage {

struct Parts
{
    QWidget *page = nullptr;
    QLabel *title = nullptr; // null when made without a title
    QLabel *hint = nullptr;
};

// A 64-pixel grey icon (none when `iconName` is empty), the title in the "subtitle" look named
// `titleName` (none when `title` is empty) and the hint in the "muted" look, both wrapping plain
// text, centred between two stretches. The hint is made even when empty, for a page that fills
// it later.
Parts make(
    const QString &iconName, const QString &title, const QString &hint, const QString &titleName, QWidget *parent);

// Puts `button` (made, named and connected by the caller: it offers to make the first record)
// centred under the hint of a face `make` made, and answers it.
QPushButton *offer(const Parts &parts, QPushButton *button);

} // namespace emptypage
