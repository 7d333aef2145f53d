#pragma once
// Small building blocks the shift pages and the drawer cash dialog share: a plain-text label in a
// look of the theme, a card, and a row of a label and its value.
#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace shiftui {

// A word-wrapping label that shows its text as plain text, in the theme's look `variant`.
QLabel *label(const QString &text, const QString &variant, QWidget *parent);
// A card with the theme's padding; its vertical layout is the frame's layout.
QFrame *card(const QString &objectName, QWidget *parent);
QVBoxLayout *column(QFrame *card);
// A heading row: an icon of the theme's colour and a title.
QWidget *heading(const QString &icon, const QString &title, QWidget *parent);
// A label on the left and a value on the right; the value label is returned through `value`.
QWidget *row(const QString &label, const QString &valueText, QWidget *parent, QLabel **value = nullptr,
    const QString &valueVariant = QStringLiteral("value"));

} // namespace shiftui
