/*
 * Shows the stock of one product from a JSON object, read only, in a scrolling column. The
 * constructor does all the work: general rows come first, then the stock locations, as a table
 * when there are several, as plain rows when there is one, and not at all when there are none. The
 * stockview helpers pick the values out of the JSON, while infoRow() and productStockTextOf() turn
 * them into widgets and text. Nothing is refreshed later, so new figures need a new dialog.
 */
#include "screens/selling/product_stock_levels_dialog.h"

#include "theme/app_theme.h"
#include "utils/stock_view_texts.h"
#include "widgets/shift_widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Makes one "label: value" row, with both parts strong when the line is bold. The fixed label
// width lines the values up across separate rows. The row belongs to `parent`, but the caller
// still has to add it to a layout.
QWidget *infoRow(const stockview::Line &line, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("stockInfoRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString variant = line.bold ? QStringLiteral("strong") : QString();
    auto *label = shiftui::label(line.label + u':', variant, row);
    label->setFixedWidth(140);
    layout->addWidget(label);
    layout->addWidget(shiftui::label(line.value, variant, row), 1);
    return row;
}

// Gives an empty string for a missing key as well as for a JSON null, so each caller can choose
// its own fallback: "0" for a quantity, "-" for a date in the table, or no row at all.
QString productStockTextOf(const QJsonObject &location, const QString &key)
{
    const QJsonValue value = location.value(key);
    return value.isUndefined() || value.isNull() ? QString() : stockview::shownValue(value);
}

} // namespace

ProductStockLevelsDialog::ProductStockLevelsDialog(const QJsonObject &levels, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ProductStockLevelsDialog"));
    // The dialog deletes itself when closed, so it must be created with new and not touched
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(stockview::productName(levels));
    auto *column = new QVBoxLayout(this);
    column->addWidget(shiftui::label(stockview::productName(levels), QStringLiteral("title"), this));
    auto *scroll = new QScrollArea(this);
    // Lets the content follow the width of the scroll area instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *content = new QVBoxLayout(inner);
    for (const stockview::Line &line : stockview::levelsInfoRows(levels))
        content->addWidget(infoRow(line, inner));
    content->addSpacing(AppTheme::kGapLarge);

    const QJsonArray locations = stockview::stockLevels(levels);
    if (locations.size() > 1) {
        content->addWidget(
            shiftui::label(QStringLiteral("การกระจายสินค้าตาม Stock Location"), QStringLiteral("strong"), inner));
        auto *rule = new QFrame(inner);
        rule->setFrameShape(QFrame::HLine);
        content->addWidget(rule);
        // The row count is fixed here from the array, so the loop below only has to fill cells.
        // The table takes ownership of the items set into it.
        m_table = new QTableWidget(int(locations.size()), 3, inner);
        m_table->setObjectName(QStringLiteral("stockLocationTable"));
        m_table->setHorizontalHeaderLabels(
            { QStringLiteral("Location"), QStringLiteral("จำนวน"), QStringLiteral("อัปเดตล่าสุด") });
        m_table->verticalHeader()->hide();
        m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_table->setShowGrid(true);
        QHeaderView *header = m_table->horizontalHeader();
        // The three columns share the width equally and can't be dragged by the user.
        header->setSectionResizeMode(QHeaderView::Stretch);
        for (int row = 0; row < locations.size(); ++row) {
            // An entry that isn't an object becomes an empty one, so its row still appears, with
            // "0" and "-" in the last two columns.
            const QJsonObject location = locations.at(row).toObject();
            QString name = stockview::locationName(location);
            const QString description = productStockTextOf(location, QStringLiteral("location_description"));
            // The description goes on a second line of the same cell, so a location that has one
            // needs a taller row.
            if (!description.isEmpty())
                name += u'\n' + description;
            m_table->setItem(row, 0, new QTableWidgetItem(name));
            const QString quantity = productStockTextOf(location, QStringLiteral("quantity"));
            auto *amount = new QTableWidgetItem(quantity.isEmpty() ? QStringLiteral("0") : quantity);
            amount->setTextAlignment(Qt::AlignCenter);
            m_table->setItem(row, 1, amount);
            const QString updated = productStockTextOf(location, QStringLiteral("last_updated"));
            // The dash keeps the cell from looking blank; formatDateTime() is called only when
            // there is text to format.
            auto *when
                = new QTableWidgetItem(updated.isEmpty() ? QStringLiteral("-") : stockview::formatDateTime(updated));
            when->setTextAlignment(Qt::AlignCenter);
            m_table->setItem(row, 2, when);
        }
        // Has to come after the cells are filled, since the row heights are measured from their
        // text, including the two-line names.
        m_table->resizeRowsToContents();
        content->addWidget(m_table);
    } else if (locations.size() == 1) {
        const QJsonObject only = locations.at(0).toObject();
        content->addWidget(shiftui::label(QStringLiteral("ข้อมูล Stock Location"), QStringLiteral("strong"), inner));
        auto *rule = new QFrame(inner);
        rule->setFrameShape(QFrame::HLine);
        content->addWidget(rule);
        content->addWidget(infoRow({ QStringLiteral("Location"), stockview::locationName(only), false }, inner));
        const QString description = productStockTextOf(only, QStringLiteral("location_description"));
        if (!description.isEmpty())
            content->addWidget(infoRow({ QStringLiteral("รายละเอียด"), description, false }, inner));
        const QString quantity = productStockTextOf(only, QStringLiteral("quantity"));
        content->addWidget(
            infoRow({ QStringLiteral("จำนวน"), quantity.isEmpty() ? QStringLiteral("0") : quantity, false }, inner));
        const QString updated = productStockTextOf(only, QStringLiteral("last_updated"));
        // Unlike the table, which needs a cell in each column, the single-location view leaves the
        // row out when there is no update time.
        if (!updated.isEmpty())
            content->addWidget(
                infoRow({ QStringLiteral("อัปเดตล่าสุด"), stockview::formatDateTime(updated), false }, inner));
    }
    // Takes up the spare height, so that a short list of rows stays at the top.
    content->addStretch(1);
    // Called once `inner` has its layout, as QScrollArea requires; the scroll area then owns the
    // widget.
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    auto *close = new QPushButton(QStringLiteral("ปิด"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
    resize(620, 520);
}
