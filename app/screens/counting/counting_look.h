#pragma once
// The pieces the counting and goods-document pages and dialogs share: a status chip (white text on
// a tone), a grey caption with its value in a card's row, and the window size a dialog is made
// from.
#include <QSize>
#include <QString>

class QFrame;
class QHBoxLayout;
class QWidget;

namespace countinglook {

// A filled pill with `text` in white; `tone` is a badge tone of the theme ("warning", "success",
// "primary", "error", "purple", "neutral").
QFrame *statusChip(const QString &text, const QString &tone, const QString &objectName, QWidget *parent);
// A row of an icon, a grey caption and the value as plain text (named `valueName`).
QWidget *infoRow(
    const QString &icon, const QString &caption, const QString &value, const QString &valueName, QWidget *parent);
// The size of the window `widget` is shown in (the screen's when it has none).
QSize windowSize(const QWidget *widget);

} // namespace countinglook
