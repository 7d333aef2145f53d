/*
 * Supplies the shared look of the expense screens, from a category key to a finished widget. The
 * two key lookups feed the tag and tile builders, which hand the colour to TintedLabel; ColourBand
 * and whiteText together make coloured headers and cards. The painting classes draw their own
 * rounded background and take colours fixed at construction. The builders return widgets owned by
 * the parent they are given, and the last two functions ask about a delete and report its outcome.
 */
#include "screens/expenses/expense_look.h"

#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/question_dialog.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace expenselook {

// Keys are compared exactly and case-sensitively, so "Rent" falls through to the grey. A new
// category needs a branch here and another in categoryIcon, or its tile mixes a chosen look with
// the fallback one.
QRgb categoryColor(const QString &key)
{
    if (key == u"utilities")
        return AppTheme::kAccentOrange;
    if (key == u"rent")
        return AppTheme::kAccentPurple;
    if (key == u"salary")
        return AppTheme::kPrimary;
    if (key == u"supplies")
        return AppTheme::kAccentGreen;
    if (key == u"maintenance")
        return AppTheme::kAccentAmber;
    if (key == u"marketing")
        return AppTheme::kAccentPink;
    return AppTheme::kTextHint;
}

QString categoryIcon(const QString &key)
{
    if (key == u"utilities")
        return QStringLiteral("bolt");
    if (key == u"rent")
        return QStringLiteral("home");
    if (key == u"salary")
        return QStringLiteral("people");
    if (key == u"supplies")
        return QStringLiteral("inventory");
    if (key == u"maintenance")
        return QStringLiteral("build");
    if (key == u"marketing")
        return QStringLiteral("campaign");
    return QStringLiteral("more_horiz");
}

// Plain text keeps any markup in a category name literal. The Maximum width policy stops a layout
// from stretching the box beyond its text, so the tint hugs the words.
TintedLabel::TintedLabel(const QString &text, QRgb color, int alpha, QWidget *parent)
    : QLabel(text, parent)
    , m_color(color)
    , m_alpha(alpha)
{
    setTextFormat(Qt::PlainText);
    setContentsMargins(AppTheme::kGap, AppTheme::kGapSmall, AppTheme::kGap, AppTheme::kGapSmall);
    AppTheme::setTextColor(this, QColor(color));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// The inner block ends the background painter before QLabel opens its own on the same widget,
// since Qt allows one active painter per device. The order also puts the text on top of the tint.
void TintedLabel::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill(m_color);
        fill.setAlpha(m_alpha);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect(), AppTheme::kControlRadius / 2.0, AppTheme::kControlRadius / 2.0);
    }
    QLabel::paintEvent(event);
}

ColourBand::ColourBand(QRgb color, double startAlpha, int radius, QWidget *parent)
    : QFrame(parent)
    , m_color(color)
    , m_startAlpha(startAlpha)
    , m_radius(radius)
{
}

// The gradient runs along the top edge only, so the colour changes from left to right and not
// downwards. With a start alpha of 0.5 the middle is at about 0.75; with 1.0, as the report's
// total cards pass, the band is one flat colour. QFrame's own painting is not called.
void ColourBand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor start(m_color);
    start.setAlphaF(m_startAlpha);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, QColor(m_color));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(rect(), m_radius, m_radius);
}

// The Ignored width policy lets the layout set the width, so a wide picture cannot push the page
// wider.
PictureTile::PictureTile(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

// Counts as a tap only when the left button is let go inside the tile; dragging off it before
// releasing cancels the tap.
void PictureTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

QLabel *whiteText(const QString &text, int px, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setBold(bold);
    label->setFont(font);
    AppTheme::setTextColor(label, QColor(AppTheme::kOnPrimary));
    return label;
}

TintedLabel *categoryTag(const QString &key, const QString &text, QWidget *parent, int alpha)
{
    auto *tag = new TintedLabel(text, categoryColor(key), alpha, parent);
    QFont font = tag->font();
    font.setBold(true);
    font.setPixelSize(AppTheme::kSmallPx);
    tag->setFont(font);
    return tag;
}

// An alpha of 51 out of 255 gives the 20 % tint. The margins set by the TintedLabel constructor
// are cleared so that the whole square is free for the icon, and the fixed size overrides that
// constructor's size policy.
QLabel *categoryTile(const QString &key, QWidget *parent)
{
    auto *tile = new TintedLabel(QString(), categoryColor(key), 51, parent);
    tile->setContentsMargins(0, 0, 0, 0);
    tile->setFixedSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(CustomIcons::materialIcon(categoryIcon(key), AppTheme::kBarIconSize, QColor(categoryColor(key))));
    return tile;
}

// Expanding keeps the proportions and leaves an overhang on one axis at most, which the copy trims
// equally on both sides. A 400 x 200 picture for a 100 x 100 size becomes 200 x 100, and the cut
// starts at x = 50, y = 0.
QPixmap filled(const QPixmap &picture, QSize size)
{
    if (picture.isNull())
        return picture;
    const QPixmap scaled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy(
        (scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(), size.height());
}

QPushButton *floatingButton(const QString &text, const QString &iconName, const QString &objectName, QWidget *page)
{
    auto *button = new QPushButton(text, page);
    button->setObjectName(objectName);
    button->setIcon(CustomIcons::materialIcon(iconName, AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    button->setMinimumHeight(AppTheme::kFabSize);
    return button;
}

// The expense is taken by value because the coroutine outlives the caller's statement; the copy
// stays in its frame while the question is open.
QCoro::Task<bool> askDelete(QWidget *page, Expense expense)
{
    const questionkit::Question question = questionkit::confirmDelete(
        QStringLiteral("expenseDeleteQuestion"), ExpenseListState::deleteQuestion(expense));
    co_return co_await questionkit::ask(page, question);
}

void tell(QWidget *page, const Outcome &outcome)
{
    core::showSnack(
        page, outcome.message, outcome.ok ? core::SnackBarHost::Kind::Success : core::SnackBarHost::Kind::Error);
}

} // namespace expenselook
