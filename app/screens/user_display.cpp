/*
 * Turns a user's role, name and active flag into the texts, colours and small labels that user
 * pages share, and decides whether one user may act on another. The functions keep no state. The
 * badge and the chip are built from the same colours as the role and status helpers, so a change
 * to a constant reaches all of them.
 */
#include "screens/user_display.h"

#include "services/api_exceptions.h"

#include <QLabel>

namespace userdisplay {

namespace {

const QColor kRed600 = QColor(0xE5, 0x39, 0x35);
const QColor kBlue600 = QColor(0x1E, 0x88, 0xE5);
const QColor kGreen600 = QColor(0x43, 0xA0, 0x47);
const QColor kGrey600 = QColor(0x75, 0x75, 0x75);

// Writes a colour for a style sheet; kRed600 with 0.1 gives "rgba(229, 57, 53, 0.1)".
QString rgba(const QColor &color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

} // namespace

// An unknown role comes back unchanged, so it still shows as text; roleColor() gives it grey.
QString roleLabel(const QString &role)
{
    if (role == QLatin1String("admin"))
        return QStringLiteral("ผู้ดูแลระบบ");
    if (role == QLatin1String("manager"))
        return QStringLiteral("ผู้จัดการ");
    if (role == QLatin1String("cashier"))
        return QStringLiteral("พนักงานขาย");
    return role;
}

QColor roleColor(const QString &role)
{
    if (role == QLatin1String("admin"))
        return kRed600;
    if (role == QLatin1String("manager"))
        return kBlue600;
    if (role == QLatin1String("cashier"))
        return kGreen600;
    return kGrey600;
}

QString statusLabel(bool isActive)
{
    return isActive ? QStringLiteral("ใช้งานได้") : QStringLiteral("ปิดการใช้งาน");
}

QColor statusColor(bool isActive)
{
    return isActive ? kGreen600 : kRed600;
}

QString initialOf(const QString &username)
{
    if (username.isEmpty())
        return QStringLiteral("U");
    // A letter outside the basic plane is two code units; keep it whole.
    const qsizetype length = username.at(0).isHighSurrogate() && username.size() > 1 ? 2 : 1;
    return username.left(length).toUpper();
}

// Radius and font follow the diameter in whole numbers: 40 gives a radius of 20 and 16px text, 72
// gives 36 and 28px.
QLabel *makeBadge(const User &user, int diameter, QWidget *parent)
{
    auto *badge = new QLabel(initialOf(user.username()), parent);
    badge->setObjectName(QStringLiteral("userBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(diameter, diameter);
    const QColor fill = user.isActive() ? kGreen600 : kGrey600;
    badge->setStyleSheet(QStringLiteral("QLabel#userBadge { background: %1; color: white; border-radius: %2px;"
                                        " font-weight: 600; font-size: %3px; }")
                             .arg(fill.name())
                             .arg(diameter / 2)
                             .arg(diameter * 2 / 5));
    return badge;
}

QLabel *makeChip(const QString &text, const QColor &color, QWidget *parent)
{
    auto *chip = new QLabel(text, parent);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %1;"
                                       " border-radius: 10px; padding: 1px 8px; font-size: 12px; }")
                            .arg(color.name(), rgba(color, 0.1)));
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

// An administrator may act on anyone and a manager only on cashiers, so not on another manager.
// Other roles, or nobody signed in, get false.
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

// Rethrows the stored exception to learn its type. The pointer must not be null, as rethrowing a
// null one is undefined. AppError is caught first, so that its own message is used.
QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("unknown failure");
}

} // namespace userdisplay
