#pragma once
// The frame of the A4 goods documents (the delivery note, the purchase order): the shop box with
// the logo, the title bar with "หน้า n/N", the document's details beside the other party's, the
// table heading and rows, and the footer of the document's own summary, the two signatures and
// the closing box. The header and the footer repeat on every page; rows flow between them and are
// never split (a row taller than a page's room fails the document). Each document service fills
// in its own content; the frame holds nothing between documents.
#include "printing/a4_style.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

// One line of text in a box or a table cell.
struct A4Text final
{
    QString text;
    QColor color = Qt::black;
    bool bold = false;
};

// A details box: its heading, its lines and its look (invalid colours: the light tint and the
// theme colour).
struct A4Box final
{
    QString heading;
    QList<A4Text> lines;
    QColor fill;
    QColor border;
};

// A table column after the row number: its title, its shares of the width, its title's size and
// the alignment of its cells.
struct A4Column final
{
    QString title;
    double shares = 1;
    double titleSize = 10;
    Qt::Alignment alignment = Qt::AlignHCenter;
};

// A signature column: its label, the signer's name as printed, and whether a date line follows.
struct A4Signer final
{
    QString label;
    QString name;
    bool dateLine = false;
};

struct A4Document final
{
    A4Style style;
    QImage logo;
    A4Party shop;
    QString footerText;
    QString title;
    A4Box details; // the document's own, in the tint with the theme border when its colours are unset
    A4Box party; // the other party's
    QList<A4Column> columns; // after the row number: the product's (4 shares) and the document's own
    QList<QList<A4Text>> rows; // one cell per column
    // Draws (or measures) the summary from `top` within the page's text width; answers its height.
    std::function<double(PdfCanvas &canvas, double top)> summary;
    double signatureGap = 12;
    A4Signer leftSigner;
    A4Signer rightSigner;
};

namespace a4document {

constexpr double kMargin = 20;
constexpr double kWidth = 595.28 - 2 * kMargin;

// The document's bytes; throws std::runtime_error when a row cannot be placed or the PDF cannot
// be written.
QByteArray render(const A4Document &document);
// A line that puts `label` at the left edge and `value` at the right edge of `width` from `x`;
// answers its height.
double labelValueLine(PdfCanvas &canvas, double x, double y, double width, const QString &label, const QString &value,
    double size, bool bold = false, const QColor &color = Qt::black);

} // namespace a4document
