/*
 * Turns user data into what the pages draw: role and status strings become Thai labels, theme
 * colours and chip tones, and small factory functions assemble these into ready-made labels and
 * frames. The functions keep no state, so a widget shows the user as passed at creation and must
 * be built again when the user changes. Role checks are exact, case-sensitive comparisons with the
 * same three names throughout, so a new role has to be added to the label, colour, tone and
 * permission functions separately. Widgets made here belong to the parent passed in.
 */
#include "screens/users/user_display.h"

#include "icons/custom_icons.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace userdisplay {

namespace {

// A filled circle with a letter in it, in the colour it is given.
class InitialBadge final : public QLabel
{
public:
    InitialBadge(const QString &initial, const QColor &fill, int diameter, QWidget *parent)
        : QLabel(initial, parent)
        , m_fill(fill)
    {
        // The fixed square size makes the ellipse drawn over rect() a circle and keeps layouts
        // from stretching it.
        setFixedSize(diameter, diameter);
        setAlignment(Qt::AlignCenter);
        QFont letter = font();
        // The letter takes two fifths of the diameter in integer arithmetic: 48 gives 96 / 5 = 19
        // pixels. Tiny diameters would round down to 0, which Qt rejects as a pixel size, hence
        // the lower bound of 1.
        letter.setPixelSize(std::max(1, diameter * 2 / 5));
        letter.setBold(true);
        setFont(letter);
    }

protected:
    // Replaces QLabel's own painting entirely, so the circle has to be drawn before the letter or
    // it would cover it. The text is read at each paint, while the fill stays as constructed.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawEllipse(rect());
        painter.setPen(QColor(AppTheme::kOnPrimary));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_fill;
};

} // namespace

QString roleLabel(const QString &role)
{
    if (role == QLatin1String("admin"))
        return QStringLiteral("ผู้ดูแลระบบ");
    if (role == QLatin1String("manager"))
        return QStringLiteral("ผู้จัดการ");
    if (role == QLatin1String("cashier"))
        return QStringLiteral("พนักงานขาย");
    // An unknown role is shown as its raw text, so a role added on the server remains readable
    // here.
    return role;
}

QColor roleColor(const QString &role)
{
    if (role == QLatin1String("admin"))
        return QColor(AppTheme::kDanger);
    if (role == QLatin1String("manager"))
        return QColor(AppTheme::kPrimary);
    if (role == QLatin1String("cashier"))
        return QColor(AppTheme::kSuccess);
    return QColor(AppTheme::kTextSecondary);
}

QString roleTone(const QString &role)
{
    if (role == QLatin1String("admin"))
        return QStringLiteral("error");
    if (role == QLatin1String("manager"))
        return QStringLiteral("primary");
    if (role == QLatin1String("cashier"))
        return QStringLiteral("success");
    // Falls back in step with roleColor, which gives grey for the same unknown roles.
    return QStringLiteral("neutral");
}

QString statusLabel(bool isActive)
{
    return isActive ? QStringLiteral("ใช้งานได้") : QStringLiteral("ปิดการใช้งาน");
}

QColor statusColor(bool isActive)
{
    return QColor(isActive ? AppTheme::kSuccess : AppTheme::kDanger);
}

QString statusTone(bool isActive)
{
    return isActive ? QStringLiteral("success") : QStringLiteral("error");
}

// Upper-casing runs on the extracted character and can lengthen it, as "ß" becomes "SS"; Thai
// letters have no case and come back unchanged.
QString initialOf(const QString &username)
{
    if (username.isEmpty())
        return QStringLiteral("U");
    // A letter outside the basic plane is two code units; keep it whole.
    const qsizetype length = username.at(0).isHighSurrogate() && username.size() > 1 ? 2 : 1;
    return username.left(length).toUpper();
}

QLabel *makeBadge(const User &user, int diameter, QWidget *parent)
{
    // An inactive user is grey here, whereas statusColor gives red for the same state.
    auto *badge = new InitialBadge(initialOf(user.username()),
        QColor(user.isActive() ? AppTheme::kSuccess : AppTheme::kTextSecondary), diameter, parent);
    badge->setObjectName(QStringLiteral("userBadge"));
    return badge;
}

QLabel *makeChip(const QString &text, const QString &tone, QWidget *parent)
{
    auto *chip = new QLabel(text, parent);
    AppTheme::setVariant(chip, QStringLiteral("chip"), tone);
    // Maximum keeps the chip from growing wider than its text when the surrounding layout has room
    // to spare.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

QFrame *makeStatusChip(bool isActive, QWidget *parent)
{
    auto *chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("userStatusChip"));
    // The frame, the icon and the text take their look from the same isActive value, so the three
    // have to be changed together.
    AppTheme::setVariant(chip, QStringLiteral("iconChip"), statusTone(isActive));
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(AppTheme::kGapSmall, 2, AppTheme::kGapMedium, 2);
    row->setSpacing(AppTheme::kGapSmall);
    auto *icon = new QLabel(chip);
    icon->setPixmap(CustomIcons::materialIcon(
        isActive ? QStringLiteral("check_circle") : QStringLiteral("block"), 16, statusColor(isActive)));
    row->addWidget(icon);
    auto *text = new QLabel(statusLabel(isActive), chip);
    AppTheme::setVariant(text, QStringLiteral("chipText"), statusTone(isActive));
    row->addWidget(text);
    return chip;
}

// The tests run from the widest right to the narrowest. A manager is refused on another manager,
// on an administrator and on their own record, since none of these has the cashier role; a
// signed-in cashier is refused on everyone.
bool canPerformAction(const std::optional<User> &signedIn, const User &target)
{
    if (!signedIn)
        return false;
    if (signedIn->role() == QLatin1String("admin"))
        return true;
    if (signedIn->role() == QLatin1String("manager"))
        return target.role() == QLatin1String("cashier");
    return false;
}

QString failureText(const std::exception_ptr &failure)
{
    return describeFailure(failure);
}

} // namespace userdisplay
