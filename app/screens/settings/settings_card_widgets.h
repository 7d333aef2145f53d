#pragma once
// Small building blocks shared by the cards of the settings page: the card frame, its headings
// and notes, a field's message under it, a full-width button and the text/validity helpers.
#include <QColor>
#include <QString>
#include <exception>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace settingsui {

// Dresses `card` (a card widget's own frame) as a white rounded card and gives it its vertical layout.
QVBoxLayout *cardLayout(QFrame *card, const QString &objectName);
// A white rounded card with a vertical layout (returned through `layout`).
QFrame *makeCard(QWidget *parent, QVBoxLayout *&layout, const QString &objectName);
// A label of `pixelSize` (one of the theme's font sizes), bold unless told otherwise.
QLabel *heading(const QString &text, int pixelSize, QWidget *parent, bool bold = true);
// A grey line of `pixelSize` (one of the theme's font sizes) that wraps.
QLabel *note(const QString &text, int pixelSize, QWidget *parent);
// The red message under a field; hidden while empty.
QLabel *fieldMessage(QWidget *parent, const QString &objectName);
// Shows `text` under `field` (red border) or, for an empty text, clears both.
void setFieldError(QWidget *field, QLabel *message, const QString &text);
// A button as wide as the card, with an optional Material icon.
QPushButton *wideButton(const QString &text, const QString &iconName, QWidget *parent, const QString &objectName);
// A Material icon as a label of `px` pixels.
QLabel *iconLabel(const QString &iconName, int px, const QColor &color, QWidget *parent);
// A tinted square of the theme in `tone` ("" for blue, "error", "success", "warning") holding a
// Material icon in `color`.
QWidget *tintedIcon(const QString &iconName, const QColor &color, const QString &tone, QWidget *parent);
// The text of an exception, for snack bars and console lines.
QString failureText(const std::exception &failure);

// The text of a whole number of seconds or points etc.: true when `text` is an optional sign
// followed by digits only.
bool isWholeNumber(const QString &text);
// A plain decimal number ("7", "7.25", ".5", "-1"): digits with at most one point; no exponent,
// no "inf" or "nan", no thousands separators.
bool isDecimalNumber(const QString &text);

// What `message` (a field's message) says while `card` shows it; empty while it is hidden.
QString shownMessage(const QLabel *message, const QWidget *card);
// A page holding a centred progress bar `width` pixels wide (named `objectName`) that runs
// without an end, for the time something loads.
QWidget *progressPage(QWidget *parent, const QString &objectName, int width);

} // namespace settingsui
