/*
 * Turns a summary map into a card of six figures under a title. The constructor reads each total
 * by its key, formats it as a count, a real or a baht amount, and passes the text to figure(),
 * which builds one icon-and-text cell. The cells go into a grid two wide and three high. Nothing
 * of the map is kept, so new totals need a new card.
 */
#include "widgets/stock_widgets.h"

#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A count in plain decimal form; the pieces as the shortest real ("12.0"), an integer as it is.
QString summaryCount(const QJsonValue &value)
{
    // A missing key, a value that is no number or one with a fraction gives 0, so 12 reads "12"
    // and 12.5 reads "0".
    return QString::number(value.toInteger(0));
}

// Builds one cell: the icon on the left, the value above its small label on the right. The object
// name goes to the value label, not to the cell, so looking a name up finds the text of the
// number.
QWidget *figure(
    const QString &icon, const QString &value, const QString &label, QRgb color, const QString &name, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(detailkit::iconLabel(icon, 28, color, box));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel *shown = detailkit::strong(value, color, box);
    shown->setObjectName(name);
    texts->addWidget(shown);
    texts->addWidget(detailkit::line(label, QStringLiteral("hint"), box));
    // The row takes over the parentless text layout, and the stretch gives the texts all the width
    // the icon leaves.
    row->addLayout(texts, 1);
    return box;
}

} // namespace

StockSummaryCard::StockSummaryCard(const QString &title, const QJsonObject &summary, QuantityForm form, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("stockSummaryCard"));
    QVBoxLayout *column = cardkit::column(this, AppTheme::kGapMedium);
    QLabel *heading = detailkit::line(title, QStringLiteral("title"), this);
    heading->setObjectName(QStringLiteral("stockSummaryTitle"));
    column->addWidget(heading);
    // A missing total reads as 0.0, so an incomplete map still yields a card.
    const double quantity = summary.value(u"totalQuantity").toDouble();
    // A real sum shows as the shortest real ("12.0"); the empty list's integer 0 as "0".
    const bool emptyInteger
        = form == QuantityForm::integerWhenEmpty && summary.value(u"totalProducts").toInteger() == 0;
    // With integerWhenEmpty, 0 products give "0", while 3 products with 12 pieces give "12.0". The
    // test is on the products, not on the pieces: 3 products with no pieces still read as a real.
    const QString pieces = emptyInteger ? QStringLiteral("0") : numfmt::formatShortest(quantity);
    auto *grid = new QGridLayout;
    grid->addWidget(figure(QStringLiteral("inventory_2"), summaryCount(summary.value(u"totalProducts")),
                        QStringLiteral("จำนวนสินค้า"), AppTheme::kPrimary, QStringLiteral("stockSummaryProducts"), this),
        0, 0);
    grid->addWidget(figure(QStringLiteral("widgets"), pieces, QStringLiteral("จำนวนชิ้น"), AppTheme::kSuccess,
                        QStringLiteral("stockSummaryPieces"), this),
        0, 1);
    grid->addWidget(figure(QStringLiteral("payments"),
                        QStringLiteral("฿") + numfmt::formatGrouped(summary.value(u"totalValueAtCost").toDouble(), 2),
                        QStringLiteral("มูลค่าทุน"), AppTheme::kWarning, QStringLiteral("stockSummaryCost"), this),
        1, 0);
    grid->addWidget(figure(QStringLiteral("sell"),
                        QStringLiteral("฿") + numfmt::formatGrouped(summary.value(u"totalValueAtPrice").toDouble(), 2),
                        QStringLiteral("มูลค่าขาย"), AppTheme::kAccentPurple, QStringLiteral("stockSummaryPrice"), this),
        1, 1);
    grid->addWidget(figure(QStringLiteral("warning"), summaryCount(summary.value(u"lowStockCount")),
                        QStringLiteral("สต็อกต่ำ"), AppTheme::kWarning, QStringLiteral("stockSummaryLow"), this),
        2, 0);
    grid->addWidget(figure(QStringLiteral("remove_shopping_cart"), summaryCount(summary.value(u"outOfStockCount")),
                        QStringLiteral("หมดสต็อก"), AppTheme::kDanger, QStringLiteral("stockSummaryOut"), this),
        2, 1);
    // The column adopts the grid here; the cells already belong to the card.
    column->addLayout(grid);
}
