#include "widgets/wrappers/access_denied_screen.h"

#include "core/ui/navigator.h"
#include "icons/custom_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kRed = 0xFFF44336;
constexpr QRgb kDarkRed = 0xFFC62828;
constexpr QRgb kGrey = 0xFF757575;

QLabel *line(const QString &text, const QString &name, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

QPushButton *button(const QString &text, const QString &icon, const QString &name, QRgb colour, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setIcon(CustomIcons::materialIcon(icon, 20, Qt::white));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(44);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                    " padding: 0 20px; font-size: 15px; min-height: 44px; }")
                         .arg(QColor(colour).name()));
    return b;
}

} // namespace

AccessDeniedScreen::AccessDeniedScreen(
    const QString &pageName, const QStringList &allowedRoles, const std::optional<QString> &role, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("accessDeniedScreen"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("accessDeniedBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setFixedHeight(56);
    bar->setStyleSheet(QStringLiteral("#accessDeniedBar { background: %1; }").arg(QColor(kRed).name()));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 0, 16, 0);
    barRow->addWidget(line(kTitle, QStringLiteral("accessDeniedTitle"),
        QStringLiteral("color: white; font-size: 20px; font-weight: 600;"), bar));
    outer->addWidget(bar);

    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(12);
    column->addStretch(1);

    auto *icon = new QLabel(body);
    icon->setObjectName(QStringLiteral("accessDeniedIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("block"), 100, QColor(kRed)));
    column->addWidget(icon);

    const QString grey = QStringLiteral("color: %1; font-size: 15px;").arg(QColor(kGrey).name());
    column->addWidget(line(kHeading, QStringLiteral("accessDeniedHeading"),
        QStringLiteral("color: %1; font-size: 24px; font-weight: bold;").arg(QColor(kDarkRed).name()), body));
    column->addWidget(
        line(kPageLinePrefix + pageName, QStringLiteral("accessDeniedPage"), QStringLiteral("font-size: 16px;"), body));
    column->addWidget(line(
        kRequiredPrefix + allowedRoles.join(QStringLiteral(", ")), QStringLiteral("accessDeniedRequired"), grey, body));
    if (role)
        column->addWidget(line(kCurrentPrefix + *role, QStringLiteral("accessDeniedCurrent"), grey, body));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addStretch(1);
    QPushButton *back
        = button(kBackLabel, QStringLiteral("arrow_back"), QStringLiteral("accessDeniedBack"), kGrey, body);
    connect(back, &QPushButton::clicked, this, &AccessDeniedScreen::goBack);
    buttons->addWidget(back);
    QPushButton *home
        = button(kHomeLabel, QStringLiteral("home"), QStringLiteral("accessDeniedHome"), 0xFF2196F3, body);
    connect(home, &QPushButton::clicked, this, &AccessDeniedScreen::goHome);
    buttons->addWidget(home);
    buttons->addStretch(1);
    column->addSpacing(12);
    column->addLayout(buttons);
    column->addSpacing(12);
    column->addWidget(line(kContactLine, QStringLiteral("accessDeniedContact"),
        QStringLiteral("color: %1; font-size: 12px; font-style: italic;").arg(QColor(kGrey).name()), body));
    column->addStretch(1);
    outer->addWidget(body, 1);
}

AccessDeniedScreen::~AccessDeniedScreen() = default;

void AccessDeniedScreen::goBack()
{
    if (core::Navigator *navigator = core::Navigator::of(this))
        navigator->pop();
}

void AccessDeniedScreen::goHome()
{
    if (core::Navigator *navigator = core::Navigator::of(this))
        navigator->removeAllAndPush(kHomeRoute);
}
