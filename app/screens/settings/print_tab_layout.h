#pragma once
// The frame the print settings tabs and the A4 settings page share: a frameless scrolling column
// filling the page, and the white cards in it, each at most 800 points wide under its heading.
#include <QString>

class QFrame;
class QVBoxLayout;
class QWidget;

namespace printtabs {

// Fills `page` with a scroll area holding a column; `column` is set to it; its layout is returned.
QVBoxLayout *scrollingColumn(QWidget *page, QWidget *&column);
// A card appended to the column's layout, headed by `title` (none when empty); its layout.
QVBoxLayout *headedCard(QWidget *column, QVBoxLayout *columnLayout, const QString &title, const QString &objectName,
    QFrame **frame = nullptr);

} // namespace printtabs
