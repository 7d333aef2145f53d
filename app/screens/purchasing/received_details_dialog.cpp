/*
 * Builds and shows the dialog listing what was received for a purchase order. Each JSON row passes
 * through receiveddetails::rowOf() and becomes one line of a five-column grid, or a notice takes
 * the grid's place when there are no rows. A summary panel with the line count and the received
 * total follows in both cases. Nothing is kept between calls: the widgets hang on the dialog,
 * which is returned to the caller.
 */
#include "screens/purchasing/received_details_dialog.h"

#include "providers/purchasing/received_details_rows.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "utils/number_format.h"
#include "widgets/detail_kit.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Relative widths of the columns: name 3, ordered 1.5, received 1.5, price 2, value 2.
constexpr int kReceivedColumnStretch[] = { 6, 3, 3, 4, 4 };

// The caller gives only the horizontal alignment; vertical centring is added here so that cells of
// one row line up.
QLabel *detailsCell(const QString &text, const QString &variant, Qt::Alignment align, QWidget *parent)
{
    QLabel *cell = detailkit::plain(text, variant, parent);
    cell->setAlignment(align | Qt::AlignVCenter);
    return cell;
}

// The label takes all spare width, which pushes the value to the right edge. Without a colour,
// std::nullopt is passed on to the value's label.
QWidget *receivedSummaryLine(
    const QString &label, const QString &value, std::optional<QRgb> valueColor, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(detailkit::line(label, QStringLiteral("muted"), line), 1);
    QLabel *shown = detailkit::strong(value, valueColor, line);
    shown->setObjectName(QStringLiteral("receivedSummaryValue"));
    row->addWidget(shown);
    return line;
}

} // namespace

QDialog *purchasing::openReceivedDetailsDialog(
    QWidget *parent, const PurchaseOrder &order, const QList<QJsonObject> &rows)
{
    // The dialog is sized from the whole window, not from the parent widget. Without a parent it
    // assumes 1280 by 800, which gives 1152 by 640.
    const QSize window = parent ? parent->window()->size() : QSize(1280, 800);
    QString subtitle = QStringLiteral("ใบสั่งซื้อ: ") + order.orderNumber;
    // The date line is added only for an order that has a received date; otherwise the subtitle is
    // the order number alone.
    if (order.receivedDate)
        subtitle += QStringLiteral("\nวันที่รับ: ") + datetime::formatDate(*order.receivedDate);
    const detailkit::DetailFrame frame = detailkit::detailDialog(parent, QStringLiteral("receivedDetailsDialog"),
        window.width() * 9 / 10, window.height() * 8 / 10, QStringLiteral("info"), QStringLiteral("inventory"),
        QStringLiteral("รายละเอียดการรับสินค้า"), subtitle);
    QDialog *dialog = frame.dialog;

    if (rows.isEmpty()) {
        QLabel *empty = detailkit::plain(QStringLiteral("ไม่พบข้อมูลการรับสินค้า"), QStringLiteral("empty"), dialog);
        empty->setObjectName(QStringLiteral("receivedDetailsEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        frame.rows->addWidget(empty);
    } else {
        auto *table = new QFrame(dialog);
        table->setObjectName(QStringLiteral("receivedDetailsTable"));
        AppTheme::setVariant(table, QStringLiteral("card"));
        auto *grid = new QGridLayout(table);
        grid->setHorizontalSpacing(AppTheme::kGap);
        auto *headerBand = new QFrame(table);
        AppTheme::setVariant(headerBand, QStringLiteral("panel"), QStringLiteral("neutral"));
        // The band spans all five columns of row 0 and shares those cells with the headings. It is
        // created first, so the headings stack above it and stay readable.
        grid->addWidget(headerBand, 0, 0, 1, 5);
        const QString headings[] = { QStringLiteral("ชื่อสินค้า"), QStringLiteral("จำนวนที่สั่ง"), QStringLiteral("จำนวนที่รับ"),
            QStringLiteral("ราคา/หน่วย"), QStringLiteral("รวม") };
        const Qt::Alignment aligns[]
            = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight };
        // The headings, alignments and stretch factors are read by the same index, so a new column
        // needs an entry in each, a wider band and a cell in the row loop below.
        for (int column = 0; column < 5; ++column) {
            // Qt takes whole stretch factors, so the relative widths are stored doubled: 3 and 1.5
            // become 6 and 3.
            grid->setColumnStretch(column, kReceivedColumnStretch[column]);
            grid->addWidget(detailsCell(headings[column], QStringLiteral("strong"), aligns[column], table), 0, column);
        }
        // Row 0 holds the headings, so the first record goes into row 1.
        int at = 1;
        for (const QJsonObject &row : rows) {
            const receiveddetails::Row shown = receiveddetails::rowOf(row);
            grid->addWidget(detailsCell(shown.productName, QString(), aligns[0], table), at, 0);
            grid->addWidget(detailsCell(shown.ordered, QString(), aligns[1], table), at, 1);
            // Built without detailsCell() because it needs a text colour, so the vertical centring
            // is repeated by hand.
            QLabel *received = detailkit::strong(shown.received, AppTheme::kSuccessText, table);
            received->setAlignment(aligns[2] | Qt::AlignVCenter);
            received->setObjectName(QStringLiteral("receivedQuantityCell"));
            grid->addWidget(received, at, 2);
            grid->addWidget(detailsCell(numfmt::formatBaht(shown.unitPrice), QString(), aligns[3], table), at, 3);
            grid->addWidget(
                detailsCell(numfmt::formatBaht(shown.value), QStringLiteral("strong"), aligns[4], table), at, 4);
            ++at;
        }
        frame.rows->addWidget(table);
    }
    // Spare height goes between the table and the summary, which keeps the summary at the bottom
    // when there are few rows.
    frame.rows->addStretch(1);

    auto *summary = new QFrame(dialog);
    summary->setObjectName(QStringLiteral("receivedDetailsSummary"));
    AppTheme::setVariant(summary, QStringLiteral("panel"), QStringLiteral("info"));
    auto *summaryRows = new QVBoxLayout(summary);
    // Counts the rows, not the units received: two rows of 10 units each show 2 here. The line
    // below takes its total from all the rows.
    summaryRows->addWidget(receivedSummaryLine(QStringLiteral("จำนวนรายการทั้งหมด:"),
        QString::number(rows.size()) + QStringLiteral(" รายการ"), std::nullopt, summary));
    summaryRows->addWidget(receivedSummaryLine(QStringLiteral("จำนวนสินค้าที่รับทั้งหมด:"),
        receiveddetails::receivedTotalText(rows), AppTheme::kSuccessText, summary));
    frame.rows->addWidget(summary);
    detailkit::showCentred(dialog);
    return dialog;
}
