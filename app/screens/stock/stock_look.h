#pragma once
// What the count-sheet and transfer pages share: the status badges, the row of filter chips, a
// figure (a large value over a small grey label), an icon line of a card, the snack bars, and the
// product list drawn by a view (the catalogue may hold 100,000 products).
#include "core/ui/snack_bar_host.h"
#include "models/products/product.h"
#include "widgets/record_list_model.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QWidget;

namespace stocklook {

void tell(const QWidget *from, const QString &text, bool ok);

// "แบบร่าง" orange, "ยืนยันแล้ว" green, any other status as it is, grey.
QLabel *adjustmentBadge(const QString &status, QWidget *parent);
// "แบบร่าง" orange, "เสร็จสิ้น" green, "ยกเลิก" red (`cancelledWord`; the form shows the status
// itself), any other status as it is, grey.
QLabel *transferBadge(const QString &status, bool cancelledWord, QWidget *parent);

// The bold "สถานะ: " and one checkable chip per choice (its label and value), named
// `namePrefix` + its index; `onChoose` runs with the value of the chip tapped.
struct Chips
{
    QWidget *bar = nullptr;
    QList<QPushButton *> buttons;
    // Shows as selected the chip of `value`.
    void select(const std::optional<QString> &value, const QList<std::optional<QString>> &values) const;
};
Chips makeChips(QWidget *parent, const QString &namePrefix,
    const QList<std::pair<QString, std::optional<QString>>> &choices,
    std::function<void(std::optional<QString>)> onChoose);

// A large bold value in `color` over a small grey label; the value is named `valueName`.
QWidget *figure(const QString &value, const QString &label, QRgb color, const QString &valueName, QWidget *parent);
// A grey icon and a plain text on one line; the text is named `textName`.
QWidget *iconLine(const QString &icon, const QString &text, const QString &textName, QWidget *parent);

// The drop-down of a line's packaging units, named `objectName`: "ไม่มี (หน่วยพื้นฐาน)" first, then
// each unit ("<name> (<n> ชิ้น)"), with `selected` shown; `onChoose` gets the unit the user
// picks, none for the base unit.
QComboBox *unitChoice(const QList<ProductPackaging> &units, std::optional<qint64> selected, const QString &objectName,
    std::function<void(std::optional<qint64>)> onChoose, QWidget *parent);

// The products of a picker: the name, the barcode or "ไม่มีบาร์โค้ด" under it, and the price at the
// right when asked for; the chosen one highlighted.
class ProductListModel final : public RecordListModel<Product>
{
public:
    enum Role { BarcodeRole = Qt::UserRole + 1, PriceRole, ChosenRole };
    using RecordListModel<Product>::RecordListModel;
    void setChosen(std::optional<qint64> id);
    void setShowsPrice(bool shows) { m_showsPrice = shows; }

protected:
    QVariant dataOf(const Product &product, int role) const override;

private:
    std::optional<qint64> m_chosen;
    bool m_showsPrice = false;
};
// The view's row drawing for that model.
void useProductRows(QListView *view);
// A list view named `objectName` that draws `model`'s products so.
QListView *productList(ProductListModel *model, const QString &objectName, QWidget *parent);

// A text entry named `objectName` holding `text`, with `placeholder` and a grey search icon at its start.
QLineEdit *searchEntry(const QString &text, const QString &placeholder, const QString &objectName, QWidget *parent);

} // namespace stocklook
