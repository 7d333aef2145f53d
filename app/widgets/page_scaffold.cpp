#include "widgets/page_scaffold.h"

#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "widgets/full_screen_menu_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton *barButton(const QString &iconName, const QString &toolTip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(CustomIcons::materialIcon(iconName, 24, Qt::white));
    b->setIconSize(QSize(24, 24));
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

PageScaffold::PageScaffold(const QString &title, Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pageTitleBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("#pageTitleBar { background: palette(highlight); }"
                                      "#pageTitleBar QLabel { color: white; font-size: 18px; font-weight: 600; }"));
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    m_row = row;
    row->setContentsMargins(8, 0, 8, 0);

    m_back = barButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), bar);
    m_back->setObjectName(QStringLiteral("pageBackButton"));
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (auto *nav = core::Navigator::of(this))
            nav->pop();
    });
    row->addWidget(m_back);

    m_title = new QLabel(title, bar);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    row->addWidget(m_title, 1);

    m_actions = new QHBoxLayout;
    m_actions->setSpacing(4);
    row->addLayout(m_actions);

    m_menu = barButton(QStringLiteral("menu"), QStringLiteral("Menu"), bar);
    m_menu->setObjectName(QStringLiteral("pageMenuButton"));
    m_menu->setVisible(m_options.showMenu);
    connect(m_menu, &QToolButton::clicked, this, [this] { FullScreenMenuOverlay::show(this); });
    row->addWidget(m_menu);
    outer->addWidget(bar);

    m_body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(16, 16, 16, 16);
    bodyLayout->setSpacing(12);
    outer->addWidget(m_body, 1);
    updateBackButton();
}

void PageScaffold::setTitle(const QString &title)
{
    m_title->setText(title);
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

QToolButton *PageScaffold::addLeadingAction(const QString &iconName, const QString &toolTip, int areaWidth)
{
    QWidget *bar = m_title->parentWidget();
    auto *area = new QWidget(bar);
    if (areaWidth > 0)
        area->setFixedWidth(areaWidth);
    auto *areaLayout = new QHBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    auto *b = barButton(iconName, toolTip, area);
    areaLayout->addWidget(b, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_row->insertWidget(m_leadingCount++, area);
    return b;
}

QVBoxLayout *PageScaffold::bodyLayout() const
{
    return static_cast<QVBoxLayout *>(m_body->layout());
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
