/*
 * Builds the refusal page and handles its two buttons. buildGuardPage() supplies the bar, the icon
 * and the body column; the constructor puts the title in the bar and stacks the explanation, the
 * buttons and the contact line in the column. Both buttons act through the Navigator found from
 * this widget at the moment of the click.
 */
#include "widgets/wrappers/access_denied_screen.h"

#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "widgets/wrappers/guard_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A centred line in the theme's label look `variant`.
QLabel *accessDeniedLine(const QString &text, const QString &name, const QString &variant, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    // Wrapping lets a long page name or role list run over several lines instead of forcing the
    // page wider.
    label->setWordWrap(true);
    AppTheme::setVariant(label, variant);
    return label;
}

// A filled button of the theme's `variant` ("" for blue).
QPushButton *button(
    const QString &text, const QString &icon, const QString &name, const QString &variant, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // The icon has the same colour on each button, whatever its variant.
    b->setIcon(CustomIcons::materialIcon(icon, AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    b->setCursor(Qt::PointingHandCursor);
    AppTheme::setVariant(b, variant);
    return b;
}

} // namespace

AccessDeniedScreen::AccessDeniedScreen(
    const QString &pageName, const QStringList &allowedRoles, const std::optional<QString> &role, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("accessDeniedScreen"));
    const GuardPage page
        = buildGuardPage(this, QStringLiteral("accessDeniedBar"), AppTheme::kGapLarge, AppTheme::kGapMedium,
            { QStringLiteral("block"), 100, AppTheme::kAccentRed, QStringLiteral("accessDeniedIcon") });
    QWidget *body = page.body;
    QVBoxLayout *column = page.column;
    // The title's parent is the widget the bar's layout sits on, not the body, because it is shown
    // in that bar.
    page.barRow->addWidget(
        accessDeniedLine(kTitle, QStringLiteral("accessDeniedTitle"), QString(), page.barRow->parentWidget()));

    const QString grey = QStringLiteral("muted");
    column->addWidget(
        accessDeniedLine(kHeading, QStringLiteral("accessDeniedHeading"), QStringLiteral("errorHeadline"), body));
    column->addWidget(accessDeniedLine(
        kPageLinePrefix + pageName, QStringLiteral("accessDeniedPage"), QStringLiteral("value"), body));
    // The roles appear in the order given: "admin" and "manager" read "admin, manager" after the
    // prefix.
    column->addWidget(accessDeniedLine(
        kRequiredPrefix + allowedRoles.join(QStringLiteral(", ")), QStringLiteral("accessDeniedRequired"), grey, body));
    // No role means no line at all, rather than a prefix with nothing behind it.
    if (role)
        column->addWidget(accessDeniedLine(kCurrentPrefix + *role, QStringLiteral("accessDeniedCurrent"), grey, body));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppTheme::kGapLarge);
    // This stretch and the equal one after the home button keep the pair centred.
    buttons->addStretch(1);
    QPushButton *back = button(
        kBackLabel, QStringLiteral("arrow_back"), QStringLiteral("accessDeniedBack"), QStringLiteral("neutral"), body);
    connect(back, &QPushButton::clicked, this, &AccessDeniedScreen::goBack);
    buttons->addWidget(back);
    QPushButton *home = button(kHomeLabel, QStringLiteral("home"), QStringLiteral("accessDeniedHome"), QString(), body);
    connect(home, &QPushButton::clicked, this, &AccessDeniedScreen::goHome);
    buttons->addWidget(home);
    buttons->addStretch(1);
    column->addSpacing(AppTheme::kGapMedium);
    column->addLayout(buttons);
    column->addSpacing(AppTheme::kGapMedium);
    column->addWidget(
        accessDeniedLine(kContactLine, QStringLiteral("accessDeniedContact"), QStringLiteral("captionItalic"), body));
    // Takes up the spare height below the contact line, so the lines above are not spread apart.
    column->addStretch(1);
}

AccessDeniedScreen::~AccessDeniedScreen() = default;

// Tries pop() first and falls back to the home route only when it returns false. Without a
// navigator the click does nothing.
void AccessDeniedScreen::goBack()
{
    // A page opened in place of the others (from the menu, after signing in) has nothing under
    // it to go back to: the button then leads home rather than doing nothing.
    if (core::Navigator *navigator = core::Navigator::of(this); navigator && !navigator->pop())
        navigator->removeAllAndPush(kHomeRoute);
}

void AccessDeniedScreen::goHome()
{
    // Clears the other pages as well, so the refused page is not left underneath the home route.
    if (core::Navigator *navigator = core::Navigator::of(this))
        navigator->removeAllAndPush(kHomeRoute);
}
