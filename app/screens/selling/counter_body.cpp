/*
 * Arranges three given widgets as a row or a column by the shape of the window, and wraps two of
 * them in sections that fold down to their header in the column. Each resize runs arrange(), which
 * acts only when the orientation changes and then tells the sections whether they may collapse. A
 * section keeps its expanded flag apart from that permission, so a fold outlasts a spell in the
 * wide layout. A tap changes the height through an animation, while a turn to the column sets it
 * at once.
 */
#include "screens/selling/counter_body.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>

namespace {
constexpr int kAnimationMs = 300;
}

CounterBody::CounterBody(QWidget *grid, QWidget *cart, QWidget *tools, QWidget *parent)
    : QWidget(parent)
    , m_cart(cart)
{
    setObjectName(QStringLiteral("counterBody"));
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_productSection = new CollapsibleSection(QStringLiteral("รายการสินค้า"), kProductSectionHeight, true, grid, this);
    m_productSection->setObjectName(QStringLiteral("productSection"));
    m_toolSection = new CollapsibleSection(QStringLiteral("เครื่องมือและส่วนลด"), kToolSectionHeight, false, tools, this);
    m_toolSection->setObjectName(QStringLiteral("toolSection"));
    cart->setParent(this);
    m_layout->addWidget(m_productSection, 4);
    m_layout->addWidget(cart, 3);
    m_layout->addWidget(m_toolSection, 3);
    arrange();
}

void CounterBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void CounterBody::arrange()
{
    // The window's shape decides, as a turned screen would.
    const QWidget *frame = window();
    const bool portrait = frame->height() > frame->width();
    // The first pass must go through even for a wide window, whose result equals the initial
    // m_portrait of false. Later resizes in the same orientation stop here, or setCollapsible()
    // would cut off a running fold animation.
    if (m_arranged && portrait == m_portrait)
        return;
    m_arranged = true;
    m_portrait = portrait;
    m_layout->setDirection(portrait ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // In the column the sections take no stretch because their heights are fixed, and the cart
    // gets the rest: in a body 1200 high, 1200 - 50 - 50 = 1100 with both collapsed, 1200 - 400 -
    // 50 = 750 with the products expanded.
    m_layout->setStretchFactor(m_productSection, portrait ? 0 : 4);
    m_layout->setStretchFactor(m_cart, portrait ? 1 : 3);
    m_layout->setStretchFactor(m_toolSection, portrait ? 0 : 3);
    m_productSection->setCollapsible(portrait);
    m_toolSection->setCollapsible(portrait);
}

CollapsibleSection::CollapsibleSection(
    const QString &title, int expandedHeight, bool upWhenExpanded, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_expandedHeight(expandedHeight)
    , m_upWhenExpanded(upWhenExpanded)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("sectionHeader"));
    AppTheme::setVariant(m_header, QStringLiteral("panel"), QStringLiteral("info"));
    m_header->setFixedHeight(CounterBody::kHeaderHeight);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(AppTheme::kGapMedium, 0, AppTheme::kGapMedium, 0);
    m_arrow = new QLabel(m_header);
    row->addWidget(m_arrow);
    auto *name = new QLabel(title, m_header);
    name->setTextFormat(Qt::PlainText);
    AppTheme::setVariant(name, QStringLiteral("strong"));
    row->addWidget(name, 1);
    m_state = new QLabel(m_header);
    m_state->setObjectName(QStringLiteral("sectionState"));
    AppTheme::setVariant(m_state, QStringLiteral("accent"));
    row->addWidget(m_state);
    layout->addWidget(m_header);
    content->setParent(this);
    layout->addWidget(content, 1);
    m_animation = new QPropertyAnimation(this, "maximumHeight", this);
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    // Both limits follow the animated value, so the section itself changes height.
    connect(m_animation, &QPropertyAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_collapsible)
            setMinimumHeight(value.toInt());
    });
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        if (!m_collapsible)
            return;
        // Both limits are pinned to the final height, and a collapsed section's content is hidden
        // only now. A stop() halfway does not emit finished, so an interrupted fold skips this.
        setFixedHeight(targetHeight());
        m_content->setVisible(m_expanded);
    });
    redrawHeader();
}

QString CollapsibleSection::stateText() const
{
    return m_expanded ? QStringLiteral("ซ่อน") : QStringLiteral("แสดง");
}

QString CollapsibleSection::arrowName() const
{
    // With upWhenExpanded true, expanded gives up and collapsed gives down; with it false, the
    // equality turns round and collapsed gives up.
    return m_expanded == m_upWhenExpanded ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down");
}

int CollapsibleSection::targetHeight() const
{
    return m_expanded ? m_expandedHeight : CounterBody::kHeaderHeight;
}

void CollapsibleSection::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    // The flag changes first because the redraw and the target height both read it. It changes in
    // the wide layout too, where no height moves until setCollapsible(true) applies it.
    m_expanded = expanded;
    redrawHeader();
    if (m_collapsible)
        animateTo(targetHeight(), true);
}

void CollapsibleSection::setCollapsible(bool collapsible)
{
    m_collapsible = collapsible;
    m_header->setVisible(collapsible);
    // A running animation would go on writing maximumHeight over the limits set below.
    m_animation->stop();
    if (collapsible) {
        animateTo(targetHeight(), false);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        m_content->show();
    }
}

void CollapsibleSection::animateTo(int height, bool animated)
{
    // The content stays shown while the section shrinks, and is hidden once only the header is left.
    m_content->show();
    setMinimumHeight(0);
    if (!animated) {
        setFixedHeight(height);
        m_content->setVisible(m_expanded);
        return;
    }
    m_animation->stop();
    // Starting from the present height lets a tap in mid-fold turn back without a jump: at 210 on
    // the way to 400, the next run goes from 210 to 50.
    m_animation->setStartValue(this->height());
    m_animation->setEndValue(height);
    m_animation->start();
}

void CollapsibleSection::redrawHeader()
{
    m_arrow->setPixmap(CustomIcons::materialIcon(arrowName(), AppTheme::kBarIconSize, QColor(AppTheme::kPrimaryDark)));
    m_state->setText(stateText());
}

bool CollapsibleSection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            toggle();
        // A release of another button is swallowed as well, but folds nothing.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
