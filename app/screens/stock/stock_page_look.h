#pragma once
// What the stock pages draw alike: an icon on a round tint of its colour, a small tag in one of
// the theme's tones, the text of a label shown plainly, and the centred spinner, failure and
// empty faces they switch between.
#include <QRgb>
#include <QString>

class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace stockpage {

// The icon in `color` on a circle of that colour at a light tint, `diameter` pixels across.
QLabel *circledIcon(const QString &iconName, QRgb color, int diameter, QWidget *parent);
// A small rounded tag; `tone` is one of the theme's chip tones ("success", "error", "warning",
// "primary"; empty: grey).
QLabel *tag(const QString &text, const QString &tone, QWidget *parent);
// The chip tone of a colour the pages name (green, red, orange, blue; else grey).
QString toneOf(QRgb color);

// Adds to `stack` its next page, the failure: a large red icon, a bold `title` (none when empty),
// the failure's text (the label returned, named `name`) and, when `retry` is given, a button
// `retryText` named `name` + "Retry".
QLabel *addFailureFace(QStackedWidget *stack, const QString &title, const QString &name, const QString &retryText = {},
    QPushButton **retry = nullptr);
// Adds to `stack` its next page: a large grey icon (none when empty) over `text` (named `name`).
QLabel *addNoticeFace(
    QStackedWidget *stack, const QString &iconName, QRgb iconColor, const QString &text, const QString &name);

} // namespace stockpage
