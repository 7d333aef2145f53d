/*
 * Builds a page frame whose title bar and body are created once in the constructor and afterwards
 * only added to. The bar's row holds leading areas, the back button, the title, a nested row of
 * actions and the menu button, so a later addition lands in its own section whatever the order of
 * calls. Whether the back button shows depends on both the options and the navigator found from
 * the widget's place in the tree, so it is worked out again at each show.
 */
#include "widgets/page_scaffold.h"

#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "widgets/full_screen_menu_overlay.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton *barButton(const QString &iconName, const QString &toolTip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(CustomIcons::materialIcon(iconName, AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    b->setIconSize(QSize(AppTheme::kBarIconSize, AppTheme::kBarIconSize));
    b->setToolTip(toolTip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
} // namespace

PageScaffold::PageScaffold(const QString &title, QWidget *parent)
    : PageScaffold(title, Options {}, parent)
{
}

PageScaffold *PageScaffold::fill(QWidget *page, const QString &title)
{
    return fill(page, title, Options {});
}

// The page must not have a layout yet: a widget takes only one, and the new one is installed on it
// here.
PageScaffold *PageScaffold::fill(QWidget *page, const QString &title, Options options)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new PageScaffold(title, options, page);
    outer->addWidget(scaffold);
    return scaffold;
}

PageScaffold::PageScaffold(const QString &title, Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(this);
    m_bar = bar;
    bar->setObjectName(QStringLiteral("pageTitleBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setFixedHeight(AppTheme::kAppBarHeight);
    auto *row = new QHBoxLayout(bar);
    m_row = row;
    row->setContentsMargins(AppTheme::kGap, 0, AppTheme::kGap, 0);
    row->setSpacing(AppTheme::kGapSmall);

    m_back = barButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), bar);
    m_back->setObjectName(QStringLiteral("pageBackButton"));
    // The navigator is looked up at the click, not kept, so the button works from wherever the
    // scaffold sits by then; without a navigator the click does nothing.
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (auto *nav = core::Navigator::of(this))
            nav->pop();
    });
    row->addWidget(m_back);

    m_title = new QLabel(title, bar);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    // The title alone has a stretch factor, so it takes the free width and pushes the actions and
    // the menu button to the right end.
    row->addWidget(m_title, 1);

    m_actions = new QHBoxLayout;
    m_actions->setSpacing(AppTheme::kGapSmall);
    row->addLayout(m_actions);

    m_menu = barButton(QStringLiteral("menu"), QStringLiteral("Menu"), bar);
    m_menu->setObjectName(QStringLiteral("pageMenuButton"));
    m_menu->setVisible(m_options.showMenu);
    connect(m_menu, &QToolButton::clicked, this, [this] { FullScreenMenuOverlay::show(this); });
    row->addWidget(m_menu);
    outer->addWidget(bar);

    m_body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(
        AppTheme::kPageMargin, AppTheme::kPageMargin, AppTheme::kPageMargin, AppTheme::kPageMargin);
    bodyLayout->setSpacing(AppTheme::kGapMedium);
    outer->addWidget(m_body, 1);
    // The scaffold may not be under a navigator yet; the back button then starts hidden and
    // showEvent settles it.
    updateBackButton();
}

void PageScaffold::setTitle(const QString &title)
{
    m_title->setText(title);
}
void PageScaffold::setBarTone(const QString &tone)
{
    AppTheme::setVariant(m_bar, QString(), tone);
    // Style rules that depend on the bar's tone are not applied again to its children by
    // themselves, so each is repolished.
    for (QWidget *child : m_bar->findChildren<QWidget *>())
        AppTheme::repolish(child);
    // The back arrow in the text colour of the bar.
    const QColor ink(tone == u"light" ? AppTheme::kOnLightBar : AppTheme::kOnPrimary);
    m_back->setIcon(CustomIcons::materialIcon(QStringLiteral("arrow_back"), AppTheme::kBarIconSize, ink));
}

QString PageScaffold::title() const
{
    return m_title->text();
}

QToolButton *PageScaffold::addAction(const QString &iconName, const QString &toolTip)
{
    auto *b = barButton(iconName, toolTip, m_title->parentWidget());
    m_actions->addWidget(b);
    return b;
}

void PageScaffold::addActionWidget(QWidget *widget)
{
    widget->setParent(m_title->parentWidget());
    m_actions->addWidget(widget, 0, Qt::AlignVCenter);
}

QToolButton *PageScaffold::addLeadingAction(const QString &iconName, const QString &toolTip, int areaWidth)
{
    QToolButton *b = barButton(iconName, toolTip, m_bar);
    addLeading(b, areaWidth);
    return b;
}

void PageScaffold::placeMenuLeading(int areaWidth)
{
    // Taken out of the row first, so the button is not listed both there and in the new area's
    // layout.
    m_row->removeWidget(m_menu);
    addLeading(m_menu, areaWidth);
    // Cleared in the options too, because showEvent works out the back button again and would
    // otherwise bring it back.
    m_options.showBack = false;
    updateBackButton();
}

void PageScaffold::addLeading(QToolButton *button, int areaWidth)
{
    auto *area = new QWidget(m_bar);
    if (areaWidth > 0)
        area->setFixedWidth(areaWidth);
    auto *areaLayout = new QHBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    // A widget moved to a new parent is hidden until told otherwise.
    const bool shown = button != m_menu || m_options.showMenu;
    button->setParent(area);
    button->setVisible(shown);
    // An area wider than its button (a page's 100-pixel leading area) centres it, as a title bar
    // centres the leading button in the room it is given; the title starts after the whole area.
    areaLayout->addWidget(button, 0, areaWidth > 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    // Areas go in before the back button in call order: the first at index 0, the second at 1,
    // which moves the back button to 2.
    m_row->insertWidget(m_leadingCount++, area);
}

QVBoxLayout *PageScaffold::bodyLayout() const
{
    // The constructor gives m_body a QVBoxLayout, which this cast relies on; a layout of another
    // kind would break it.
    return static_cast<QVBoxLayout *>(m_body->layout());
}

PageScaffold::Column PageScaffold::addScrollingColumn(int stretch)
{
    const Column column = scrollingColumn(m_body);
    bodyLayout()->addWidget(column.scroll, stretch);
    return column;
}

PageScaffold::Column PageScaffold::scrollingColumn(QWidget *parent)
{
    Column column;
    column.scroll = new QScrollArea(parent);
    column.scroll->setWidgetResizable(true);
    column.scroll->setFrameShape(QFrame::NoFrame);
    column.content = new QWidget(column.scroll);
    column.layout = new QVBoxLayout(column.content);
    column.layout->setSpacing(AppTheme::kGapLarge);
    // The layout is already installed, as QScrollArea requires before setWidget; the scroll area
    // then owns the content.
    column.scroll->setWidget(column.content);
    return column;
}

void PageScaffold::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateBackButton();
}

void PageScaffold::updateBackButton()
{
    const auto *nav = core::Navigator::of(this);
    m_back->setVisible(m_options.showBack && nav && nav->canPop());
}
