/*
 * Builds the stock report's cards, chip and details dialog as ready widget trees, with the texts
 * and colours taken from stockreport. Values are read once while a widget is built, so new data
 * needs a new widget. The builders keep nothing between calls; what changes later is a group
 * card's open or closed state, which lives in the visibility of its variants panel. The file-local
 * helpers supply the figure tiles, table-like rows and divider lines that the cards are put
 * together from.
 */
#include "screens/stock/stock_report_views.h"

#include "icons/custom_icons.h"
#include "screens/stock/stock_page_look.h"
#include "screens/stock/stock_report_texts.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/tap_row.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace stockreportviews {

namespace {

// The icon stands to the left of two tight lines, the label above the value. The text column takes
// the spare width, so the icon keeps its size, and the icon and value share one colour.
QWidget *groupFigure(const QString &icon, const QString &label, const QString &value, QRgb color, QWidget *parent)
{
    auto *box = new QFrame(parent);
    AppTheme::setVariant(box, QStringLiteral("panel"));
    auto *row = new QHBoxLayout(box);
    row->addWidget(detailkit::iconLabel(icon, 24, color, box));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(detailkit::line(label, QStringLiteral("hint"), box));
    texts->addWidget(detailkit::strong(value, color, box));
    row->addLayout(texts, 1);
    return box;
}

// One row of the variants panel, used for the column captions, the variants and the total alike.
// Every row is a layout of its own, and the fixed 3:1:1 stretch is what keeps names, stock and
// prices roughly in line from row to row. The widgets belong to `parent`, but the layout comes
// back without an owner, so the caller must add it to one. `bold` marks the total: a strong name
// and a green stock figure, while the price looks the same in both cases.
QHBoxLayout *variantRow(
    const QString &name, const QString &barcode, const QString &stock, const QString &price, QWidget *parent, bool bold)
{
    auto *row = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(bold ? detailkit::strong(name, std::nullopt, parent) : detailkit::plain(name, QString(), parent));
    // Captions, the total and variants without a barcode pass an empty text and get no second
    // line, which keeps those rows low.
    if (!barcode.isEmpty())
        names->addWidget(detailkit::line(barcode, QStringLiteral("hint"), parent));
    row->addLayout(names, 3);
    QLabel *stockLabel
        = detailkit::strong(stock, bold ? std::optional<QRgb>(AppTheme::kSuccess) : std::nullopt, parent);
    stockLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(stockLabel, 1);
    QLabel *priceLabel = detailkit::line(price, QString(), parent);
    priceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(priceLabel, 1);
    return row;
}

QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    AppTheme::setVariant(line, QStringLiteral("divider"));
    return line;
}

} // namespace

// Label and tint both come from one statusLook call, so they can't disagree, and an unknown status
// still yields a grey chip. The fixed object name is shared by all chips, so it finds a chip but
// not a particular one.
QLabel *statusChip(const QString &status, QWidget *parent)
{
    const stockreport::StatusLook look = stockreport::statusLook(status);
    QLabel *chip = stockpage::tag(look.label, stockpage::toneOf(look.color), parent);
    chip->setObjectName(QStringLiteral("stockStatusChip"));
    return chip;
}

// Lays four figures out two by two: groups and stock above, value at cost and at price below.
// QJsonObject gives an undefined value for a missing key, which converts to 0, so an empty summary
// shows zeros rather than failing.
QFrame *groupSummaryCard(const QJsonObject &summary, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("stockGroupSummary"));
    QVBoxLayout *column = cardkit::column(card, AppTheme::kGapMedium);
    column->addWidget(detailkit::line(QStringLiteral("สรุปข้อมูล กลุ่มสินค้า"), QStringLiteral("title"), card));
    auto *grid = new QGridLayout;
    grid->addWidget(groupFigure(QStringLiteral("category"), QStringLiteral("กลุ่มสินค้า"),
                        QString::number(summary.value(u"totalGroups").toInteger()), AppTheme::kPrimary, card),
        0, 0);
    grid->addWidget(groupFigure(QStringLiteral("inventory_2"), QStringLiteral("สต็อกรวม"),
                        stockreport::groupQuantity(summary.value(u"totalStock").toDouble()), AppTheme::kSuccess, card),
        0, 1);
    grid->addWidget(groupFigure(QStringLiteral("payments"), QStringLiteral("มูลค่า (ทุน)"),
                        stockreport::money(summary.value(u"totalValueAtCost").toDouble()), AppTheme::kWarning, card),
        1, 0);
    grid->addWidget(
        groupFigure(QStringLiteral("sell"), QStringLiteral("มูลค่า (ขาย)"),
            stockreport::money(summary.value(u"totalValueAtPrice").toDouble()), AppTheme::kAccentPurple, card),
        1, 1);
    column->addLayout(grid);
    return card;
}

// Builds a header that can be tapped and, beneath it, the panel with the variants. All rows are
// created at once and only hidden, so opening the card does no more than show the panel and change
// the arrow.
QFrame *groupCard(const ProductGroupStockItem &group, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("stockGroupCard"));
    // The object name is the same on every card; this property tells which group a card stands
    // for.
    card->setProperty("groupId", group.groupId);
    QVBoxLayout *column = cardkit::column(card, AppTheme::kGap);
    auto *panel = new QFrame(card);
    panel->setObjectName(QStringLiteral("stockGroupVariants"));
    AppTheme::setVariant(panel, QStringLiteral("panel"));
    // Hidden before the card is first shown, matching the "expand_more" arrow it starts with.
    panel->setVisible(false);
    // Created before the header because the tap handler captures it. Adding it to the header's
    // layout further down makes the header its parent.
    QLabel *arrow = detailkit::iconLabel(QStringLiteral("expand_more"), 24, AppTheme::kTextMedium, card);
    // The handler holds plain pointers to the panel and the arrow; both live inside the same card
    // as the header, so they are there whenever it can be tapped.
    auto *header = new TapRow(
        [panel, arrow] {
            panel->setVisible(!panel->isVisible());
            // The visibility is read again after the switch, so the icon follows the new state: a
            // closed panel has just opened and gets "expand_less".
            arrow->setPixmap(CustomIcons::materialIcon(
                panel->isVisible() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 24,
                QColor(AppTheme::kTextMedium)));
        },
        card);
    header->setObjectName(QStringLiteral("stockGroupHeader"));
    auto *headRow = new QHBoxLayout(header);
    auto *titles = new QVBoxLayout;
    QLabel *name = detailkit::strong(group.groupName, std::nullopt, header);
    name->setObjectName(QStringLiteral("stockGroupName"));
    titles->addWidget(name);
    titles->addWidget(
        detailkit::plain(QStringLiteral("หมวดหมู่: ") + group.categoryName, QStringLiteral("muted"), header));
    headRow->addLayout(titles, 1);
    auto *trailing = new QVBoxLayout;
    QLabel *stock = detailkit::strong(stockreport::groupQuantity(group.totalStock), AppTheme::kSuccess, header);
    stock->setObjectName(QStringLiteral("stockGroupTotal"));
    stock->setAlignment(Qt::AlignRight);
    trailing->addWidget(stock);
    QLabel *count = detailkit::line(
        QString::number(group.products.size()) + QStringLiteral(" รายการ"), QStringLiteral("hint"), header);
    count->setAlignment(Qt::AlignRight);
    trailing->addWidget(count);
    headRow->addLayout(trailing);
    headRow->addWidget(arrow);
    column->addWidget(header);

    auto *rows = new QVBoxLayout(panel);
    rows->addLayout(variantRow(
        QStringLiteral("สินค้า (Variant)"), QString(), QStringLiteral("สต็อก"), QStringLiteral("ราคา"), panel, false));
    rows->addWidget(rule(panel));
    for (const ProductGroupVariantStock &variant : group.products)
        rows->addLayout(variantRow(variant.productName, variant.barcode.value_or(QString()),
            stockreport::groupQuantity(variant.stockQuantity), stockreport::money(variant.price), panel, false));
    rows->addWidget(rule(panel));
    // The last cell of the total row is the group's whole value at price, not a unit price like
    // the cells above it. Both totals come from the group itself and are not added up from the
    // rows here.
    rows->addLayout(variantRow(QStringLiteral("รวม"), QString(), stockreport::groupQuantity(group.totalStock),
        stockreport::money(group.totalValueAtPrice()), panel, true));
    column->addWidget(panel);
    return card;
}

// Returns the dialog without showing it; the caller opens it. It deletes itself once closed, so a
// pointer kept beyond that needs a QPointer. The texts are made from `product` here and the
// reference isn't kept.
QDialog *productDetailsDialog(const StockLocationProduct &product, QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("stockProductDetails"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(product.productName);
    dialog->setMinimumWidth(420);
    auto *column = new QVBoxLayout(dialog);
    QLabel *title = detailkit::plain(product.productName, QStringLiteral("title"), dialog);
    title->setObjectName(QStringLiteral("stockProductDetailsTitle"));
    column->addWidget(title);
    // Adds a caption of fixed width and its value, so that the values start at the same left edge.
    // All values share one object name; the accessible name, set to the caption, tells them apart.
    // The order of the calls below is the order on screen.
    const auto row = [dialog, column](const QString &label, const QString &value) {
        auto *line = new QHBoxLayout;
        QLabel *name = detailkit::line(label + u':', QStringLiteral("muted"), dialog);
        name->setFixedWidth(120);
        line->addWidget(name);
        QLabel *shown = detailkit::plain(value, QStringLiteral("strong"), dialog);
        shown->setObjectName(QStringLiteral("stockDetailValue"));
        shown->setAccessibleName(label);
        line->addWidget(shown, 1);
        column->addLayout(line);
    };
    if (!product.barcode.isEmpty())
        row(QStringLiteral("Barcode"), product.barcode);
    row(QStringLiteral("จำนวนคงเหลือ"), stockreport::lineQuantity(product));
    row(QStringLiteral("สต็อกต่ำสุด"), QString::number(product.minStock));
    row(QStringLiteral("สต็อกสูงสุด"), QString::number(product.maxStock));
    row(QStringLiteral("ราคาทุน"), stockreport::money(product.cost));
    row(QStringLiteral("ราคาขาย"), stockreport::money(product.price));
    // Worked out from the line itself: 2.5 on hand at a cost of 40 gives 100. The next row does
    // the same with the selling price.
    row(QStringLiteral("มูลค่าคงเหลือ (ทุน)"), stockreport::money(product.currentQuantity * product.cost));
    row(QStringLiteral("มูลค่าคงเหลือ (ขาย)"), stockreport::money(product.currentQuantity * product.price));
    row(QStringLiteral("สถานะ"), stockreport::statusLook(product.stockStatus).label);
    // A product with no update time gets no row instead of an empty one.
    if (product.lastUpdated)
        row(QStringLiteral("อัปเดตล่าสุด"), stockreport::dateTime(*product.lastUpdated));
    auto *close = new QPushButton(QStringLiteral("ปิด"), dialog);
    close->setObjectName(QStringLiteral("stockProductDetailsClose"));
    // accept() finishes the dialog, and the delete-on-close attribute then disposes of it.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
    return dialog;
}

} // namespace stockreportviews
