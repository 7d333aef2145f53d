#pragma once
// The pieces the report and dashboard pages build from: a card with a bold title, a figure
// (caption over value), centred texts, a horizontal row of chips, a scrolling column, and a
// bar chart or pie legend laid into a card. Data is always shown as plain text.
#include "widgets/charts/report_table_model.h"

#include <QColor>
#include <QList>
#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace reportkit {

// A card (the theme's "card" frame) with a title in `titlePx` bold when the title is not empty;
// its content goes in the returned layout.
QVBoxLayout *addCard(QVBoxLayout *into, const QString &title, int titlePx = 18, QFrame **card = nullptr);
// A plain-text label in one of the theme's looks.
QLabel *label(const QString &text, const QString &variant = QString(), QWidget *parent = nullptr);
// A label in a data colour, bold and at `px` when asked.
QLabel *colouredLabel(const QString &text, const QColor &color, int px, bool bold, QWidget *parent = nullptr);
// A caption in grey over a value in its colour, bold.
QWidget *figure(const QString &caption, const QString &value, const QColor &color, int valuePx = 16);
// A text centred in its own page, named `name`.
QWidget *centredText(const QString &text, const QString &name, const QString &variant = QStringLiteral("empty"));
// A vertically scrolling page whose column is returned through `column`.
QScrollArea *scrollingColumn(QVBoxLayout **column, QWidget *parent = nullptr);
// A card holding only a centred notice (named "reportEmptyText"): "ไม่มีข้อมูลในช่วงเวลานี้" and the like.
void addNoticeCard(QVBoxLayout *into, const QString &text);
// A sideways-scrolling strip of `height` (named "reportChartStrip") around `chart`.
QScrollArea *sidewaysStrip(QWidget *chart, int height);
// A report table (named "reportTable") of `rows` rows in `card`: the first column takes the free
// width, the others their contents'.
QTableView *addTable(QVBoxLayout *card, QList<ReportTableModel::Column> columns, int rows);
// One row of a summary grid: the caption on the left, the value (named `name`) on the right.
struct SummaryLine
{
    QString caption;
    QLabel *value = nullptr;
    QString name;
};
// The rows of a summary card, one under another, added to `card`.
void addSummaryGrid(QVBoxLayout *card, const QList<SummaryLine> &lines);
// A legend row: a square in `color`, a gap and the texts.
QWidget *legendRow(const QColor &color, const QString &text, const QString &value = QString(), bool spread = false);

// Puts `next` at `index` of `stack` in place of `shown` and shows it; the old page leaves
// lookups at once and is deleted once its own signals have run. `shown` becomes `next`.
void replaceStackPage(QStackedWidget *stack, int index, QWidget *&shown, QWidget *next);
// The same in `layout`: `next` takes the place of `shown`, which is hidden and deleted later.
void replaceLayoutPage(QLayout *layout, QWidget *&shown, QWidget *next);

// A card as addCard makes it, alone in a widget of its own (for a page's column to take); the
// card's content goes in `card`.
QWidget *cardInHolder(const QString &title, QVBoxLayout **card);

} // namespace reportkit
