/*
 * Builds the pieces report pages are made of (labels, cards, figures, tables, legend rows) and
 * swaps whole pages in a stack or layout. Most builders return a widget without a parent, which
 * the layout it is added to takes over; those that add to a given layout return what the caller
 * goes on to fill or adjust. The text pieces all go through label(), and the cards through
 * addCard(). The two replace functions update the caller's pointer to the shown page, so it must
 * name the page now in place.
 */
#include "widgets/charts/report_kit.h"

#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace reportkit {

QLabel *label(const QString &text, const QString &variant, QWidget *parent)
{
    return detailkit::line(text, variant, parent);
}

QLabel *colouredLabel(const QString &text, const QColor &color, int px, bool bold, QWidget *parent)
{
    QLabel *l = label(text, QString(), parent);
    QFont font = l->font();
    // A size of 0 or less keeps the label's own font size.
    if (px > 0)
        font.setPixelSize(px);
    font.setBold(bold);
    l->setFont(font);
    AppTheme::setTextColor(l, color);
    return l;
}

// Returns the column inside the card, ready for rows; the frame itself is handed out through
// `card` only when the caller asks for it. An empty title adds no label.
QVBoxLayout *addCard(QVBoxLayout *into, const QString &title, int titlePx, QFrame **card)
{
    auto *frame = new QFrame;
    QVBoxLayout *column = cardkit::column(frame, AppTheme::kGapLarge);
    if (!title.isEmpty())
        column->addWidget(colouredLabel(title, QColor(AppTheme::kText), titlePx, true, frame));
    into->addWidget(frame);
    if (card)
        *card = frame;
    return column;
}

QWidget *figure(const QString &caption, const QString &value, const QColor &color, int valuePx)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::kGapSmall);
    column->addWidget(label(caption, QStringLiteral("muted"), box));
    QLabel *shown = colouredLabel(value, color, valuePx, true, box);
    shown->setObjectName(QStringLiteral("figureValue"));
    column->addWidget(shown);
    return box;
}

QWidget *centredText(const QString &text, const QString &name, const QString &variant)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    QLabel *l = label(text, variant, page);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    // Equal stretches above and below hold the text at mid-height.
    column->addStretch();
    column->addWidget(l);
    column->addStretch();
    return page;
}

QScrollArea *scrollingColumn(QVBoxLayout **column, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    // Lets the inner widget follow the area's size, so the cards fill the width.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(
        AppTheme::kPageMargin, AppTheme::kPageMargin, AppTheme::kPageMargin, AppTheme::kPageMargin);
    layout->setSpacing(AppTheme::kGapMedium);
    // QScrollArea wants the widget's layout in place before this call; it then owns the widget.
    area->setWidget(inner);
    *column = layout;
    return area;
}

void addNoticeCard(QVBoxLayout *into, const QString &text)
{
    addCard(into, QString())->addWidget(centredText(text, QStringLiteral("reportEmptyText"), QString()));
}

QScrollArea *sidewaysStrip(QWidget *chart, int height)
{
    // Not made resizable, unlike scrollingColumn(), so the chart keeps its own width and scrolls
    // sideways when it is wider than the strip.
    auto *strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("reportChartStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setFixedHeight(height);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidget(chart);
    return strip;
}

QTableView *addTable(QVBoxLayout *card, QList<ReportTableModel::Column> columns, int rows)
{
    auto *table = new QTableView;
    table->setObjectName(QStringLiteral("reportTable"));
    // Owned by the table, since setModel() does not take ownership.
    auto *model = new ReportTableModel(table);
    model->setTable(std::move(columns), rows);
    table->setModel(model);
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setTextElideMode(Qt::ElideRight);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call for all sections, which would otherwise overwrite it. Column 0 must
    // exist by now, so the model is set first and needs at least one column.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->setMinimumHeight(420);
    card->addWidget(table);
    return table;
}

QWidget *legendRow(const QColor &color, const QString &text, const QString &value, bool spread)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, AppTheme::kGapSmall, 0, AppTheme::kGapSmall);
    line->setSpacing(AppTheme::kGap);
    auto *square = new QFrame(row);
    square->setFixedSize(16, 16);
    // A plain child widget does not paint its own background; with this the square is filled with
    // the palette's Window colour set below.
    square->setAutoFillBackground(true);
    QPalette palette = square->palette();
    palette.setColor(QPalette::Window, color);
    square->setPalette(palette);
    line->addWidget(square);
    QLabel *name = label(text, QString(), row);
    name->setObjectName(QStringLiteral("legendName"));
    // With `spread` the name takes the free width and pushes the value to the right edge;
    // otherwise the stretch at the end keeps square, name and value together on the left.
    line->addWidget(name, spread ? 1 : 0);
    if (!value.isEmpty()) {
        QLabel *amount = label(value, QStringLiteral("strong"), row);
        amount->setObjectName(QStringLiteral("legendValue"));
        line->addWidget(amount);
    }
    if (!spread)
        line->addStretch();
    return row;
}

void addSummaryGrid(QVBoxLayout *card, const QList<SummaryLine> &lines)
{
    auto *grid = new QGridLayout;
    for (int row = 0; row < lines.size(); ++row) {
        const SummaryLine &line = lines.at(row);
        grid->addWidget(label(line.caption), row, 0);
        // The value labels come from the caller and move into this card, so a list of lines serves
        // one card only.
        line.value->setObjectName(line.name);
        line.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(line.value, row, 1);
    }
    card->addLayout(grid);
}

void replaceStackPage(QStackedWidget *stack, int index, QWidget *&shown, QWidget *next)
{
    // `index` must be the place of `shown`. With pages A, old, C and index 1, the insertion gives
    // A, next, old, C and the removal A, next, C, so the other pages keep their indexes.
    stack->insertWidget(index, next);
    stack->removeWidget(shown);
    // The old page remains a child of the stack until it is deleted, so its name is cleared to
    // keep a search by name from finding it instead of the new one.
    shown->setObjectName(QString());
    // Deleted later because the swap may be running inside a signal from a widget on the old page.
    shown->deleteLater();
    shown = next;
    // Inserting and removing can move the stack's current page, so it is set last.
    stack->setCurrentIndex(index);
}

void replaceLayoutPage(QLayout *layout, QWidget *&shown, QWidget *next)
{
    // replaceWidget() hands back the old widget's layout item, which the caller has to delete; the
    // widget itself is not deleted with it.
    delete layout->replaceWidget(shown, next);
    next->show();
    shown->setObjectName(QString());
    // Out of the layout but still a child of the same parent, the old page would go on being
    // painted until its deletion.
    shown->hide();
    shown->deleteLater();
    shown = next;
}

// Wraps the card in a plain widget without margins, so it can be placed as a single widget while
// the caller fills the column returned through `card`.
QWidget *cardInHolder(const QString &title, QVBoxLayout **card)
{
    auto *holder = new QWidget;
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    *card = addCard(holderColumn, title);
    return holder;
}

} // namespace reportkit
