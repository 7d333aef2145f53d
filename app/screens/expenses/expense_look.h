#pragma once
// The look the expense screens share: each category's colour and icon, a label tinted in a
// category's colour (10 or 20 % behind the text), and the square icon tile of the report's
// category summary; the card and picture shapes of the form and the detail; the list's and the
// detail's delete question and the telling of its outcome.
#include "models/expenses/expense.h"
#include "providers/expenses/expense_list_state.h"

#include <QCoroTask>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QRgb>
#include <QString>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace expenselook {

// Orange, purple, blue, green, amber, pink for the six named categories; grey for any other key.
QRgb categoryColor(const QString &key);
// The Material icon of a category (three dots for any other key).
QString categoryIcon(const QString &key);

// A plain-text label in `color` on a rounded box of that colour at `alpha` (0..255).
class TintedLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TintedLabel)

public:
    TintedLabel(const QString &text, QRgb color, int alpha, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRgb m_color;
    int m_alpha;
};

// A band filled with `color`, from `startAlpha` at the left to full at the right (the detail's
// header, the report's total cards).
class ColourBand final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColourBand)

public:
    ColourBand(QRgb color, double startAlpha, int radius, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRgb m_color;
    double m_startAlpha;
    int m_radius;
};

// A picture that reports a tap (the detail's receipt).
class PictureTile final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureTile)

public:
    explicit PictureTile(QWidget *parent);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A plain-text label in white, `px` pixels high, for text on a band.
QLabel *whiteText(const QString &text, int px, bool bold, QWidget *parent);

// A label tinted at 10 % in the category's colour, bold and small (the list's cards).
TintedLabel *categoryTag(const QString &key, const QString &text, QWidget *parent, int alpha = 26);
// A 40 x 40 tile of the category's colour at 20 % holding its icon.
QLabel *categoryTile(const QString &key, QWidget *parent);

// `picture` scaled to cover `size` and cut to it about its centre (a null picture stays null).
QPixmap filled(const QPixmap &picture, QSize size);

// The floating button of the list and the detail: `text` after a white `iconName`, as high as
// the theme's round buttons; the page anchors it.
QPushButton *floatingButton(const QString &text, const QString &iconName, const QString &objectName, QWidget *page);

// Asks over `page` whether `expense` is to be deleted (the question "expenseDeleteQuestion"):
// true only for its confirming button.
QCoro::Task<bool> askDelete(QWidget *page, Expense expense);
// A delete's message in the window's snack bar, green when it went through, red when not.
void tell(QWidget *page, const Outcome &outcome);

} // namespace expenselook
