#pragma once
// Pieces the pages build their cards and detail dialogs from: plain-text labels (wrapping or on
// one line), an icon label, a labelled detail row, the modal progress
// shown while work runs, and the frame of a detail dialog (a tinted header band, a scrolling body,
// "ปิด").
#include <QIcon>
#include <QRgb>
#include <QString>
#include <optional>

class QDialog;
class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace detailkit {

// Server and user text is shown as plain text, wrapped; `variant` is a look of the theme (none
// when empty).
QLabel *plain(const QString &text, const QString &variant, QWidget *parent);
// The same on one line: the text does not wrap.
QLabel *line(const QString &text, const QString &variant, QWidget *parent);
// A bold plain-text label in `color` when given. It takes no variant of the theme: a variant's
// rule of the style sheet would win over the colour.
QLabel *strong(const QString &text, std::optional<QRgb> color, QWidget *parent);
// A Material icon at the theme's icon size for buttons, actions and menus: medium grey, or `color`.
QIcon icon(const QString &name);
QIcon icon(const QString &name, QRgb color);
// A Material icon, `size` pixels square.
QLabel *iconLabel(const QString &name, int size, QRgb color, QWidget *parent);
// The same centred in its label, 64 pixels square unless `px` says otherwise: the big icon of a
// page's empty or failed face.
QLabel *bigIcon(const QString &name, QRgb color, QWidget *parent, int px = 64);

// A row of a detail: a grey icon, the label (in a column `labelWidth` wide, 0: taking the free
// width), the value in bold and, when given, in `valueColor`. The value is named
// "detailValue" with the label as its accessible name.
QWidget *detailRow(const QString &label, const QString &value, const QString &iconName, std::optional<QRgb> valueColor,
    QWidget *parent, int labelWidth = 0);

// A modal dialog with a spinner that neither a tap outside nor a close button closes; the caller
// deletes it. With a `text`, a smaller spinner stands beside it.
QDialog *openProgress(QWidget *parent, const QString &objectName, const QString &text = QString());

struct DetailFrame
{
    QDialog *dialog = nullptr;
    QVBoxLayout *rows = nullptr; // the scrolling body
};
// A dialog of at most `maxWidth` x `maxHeight`, deleted when closed, that a tap outside closes:
// the header band in `tone` ("purple", "info") with an icon, the title (named `objectName` +
// "Title"), an optional subtitle and a close button; then the body; then a full-width "ปิด".
DetailFrame detailDialog(QWidget *parent, const QString &objectName, int maxWidth, int maxHeight, const QString &tone,
    const QString &iconName, const QString &title, const QString &subtitle = QString());

// Shows a detail dialog over the middle of its parent's window.
void showCentred(QDialog *dialog);

} // namespace detailkit
