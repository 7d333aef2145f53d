#pragma once
// Pieces the project and requisition screens share: a card that opens something when tapped, an
// icon beside a plain-text line, the tappable field of a form (a label over a value that shows a
// grey placeholder when nothing is chosen), a large button that starts a page's first record,
// the search and the scrolling rows of a picker dialog, and the labels and colours of a
// requisition's status and type.
#include <QList>
#include <QRgb>
#include <QString>
#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TapRow;

namespace projectlook {

// A card in the theme's card look that runs `onTap` when clicked, with its padded column.
struct Card
{
    TapRow *card = nullptr;
    QVBoxLayout *column = nullptr;
};
Card tapCard(std::function<void()> onTap, const QString &objectName, QWidget *parent);

// A row: a small icon in `color`, then `text` (plain, named `objectName`) in `variant`.
QHBoxLayout *iconLine(const QString &icon, const QString &text, QRgb color, const QString &variant,
    const QString &objectName, QWidget *parent, QLabel **label = nullptr);

// A form field that opens a picker: its label above, the value (or the placeholder in grey).
struct PickField
{
    TapRow *row = nullptr;
    QLabel *value = nullptr;
    QString placeholder;
    void show(const QString &text) const; // the text, or the placeholder when it is empty
};
PickField pickField(const QString &label, const QString &icon, const QString &placeholder, const QString &objectName,
    std::function<void()> onTap, QWidget *parent);

// A filled button with an icon.
QPushButton *iconButton(const QString &text, const QString &icon, const QString &objectName, QWidget *parent,
    const QString &variant = QString());

// A picker's search: "ค้นหา" over a line edit named `objectName` (with `placeholder` when not empty),
// added to `column`.
QLineEdit *addPickerSearch(QVBoxLayout *column, const QString &objectName, const QString &placeholder, QWidget *parent);

// A picker's rows: a frameless scroll area `height` pixels high, added to `column`.
struct PickerRows
{
    QWidget *list = nullptr;
    QVBoxLayout *layout = nullptr;

    // `text` in the middle of the emptied list (named `objectName` when not empty).
    void showNone(const QString &text, const QString &objectName) const;
};
PickerRows addPickerRows(QVBoxLayout *column, int height, QWidget *parent);

// The round avatar of a row: the name's first character, in the theme's avatar look of `tone`.
QLabel *avatar(const QString &name, const QString &tone, QWidget *parent);

// "ร่าง", "อนุมัติแล้ว", "คืนแล้ว", else the status as it came; grey, green, blue, grey.
QString statusLabel(const QString &status);
QRgb statusColor(const QString &status);
QString statusIcon(const QString &status);
// "ไม่ต้องคืน", "ต้องคืน", else "ไม่ทราบ".
QString typeLabel(qint64 type);
// The type's badge: light blue for type 2, light orange for any other.
QLabel *typeBadge(qint64 type, QWidget *parent);

} // namespace projectlook
