#pragma once
// How the user administration pages show a user: role and status labels and colours, the
// round first-letter badge, the small framed labels, who may act on whom, and the text of a
// failure for a snack bar. Shared by the user list, detail, form and password pages.
#include "models/users/user.h"

#include <QColor>
#include <QString>
#include <exception>
#include <optional>

class QFrame;
class QLabel;
class QWidget;

namespace userdisplay {

// "ผู้ดูแลระบบ", "ผู้จัดการ", "พนักงานขาย", or the role text itself for any other role.
QString roleLabel(const QString &role);
// The theme's red, blue and green for the three roles, grey for any other.
QColor roleColor(const QString &role);
// The same as a tone of the theme's chips ("error", "primary", "success", "neutral").
QString roleTone(const QString &role);
QString statusLabel(bool isActive);
QColor statusColor(bool isActive);
QString statusTone(bool isActive);
// The first character of the name in upper case; "U" for an empty name.
QString initialOf(const QString &username);

// A round badge holding the user's initial: green for an active user, grey otherwise.
QLabel *makeBadge(const User &user, int diameter, QWidget *parent);
// A small framed label in the theme's chip look of `tone`.
QLabel *makeChip(const QString &text, const QString &tone, QWidget *parent);
// A user's status chip with its icon inside the frame: a tick for an active user, a block sign for
// an inactive one, before the status label, framed in green or red.
QFrame *makeStatusChip(bool isActive, QWidget *parent);

// Nobody without a signed-in user; an administrator on everyone; a manager only on cashiers.
bool canPerformAction(const std::optional<User> &signedIn, const User &target);

// The text a person reads for a caught failure (never a type name or a raw dump).
QString failureText(const std::exception_ptr &failure);

} // namespace userdisplay
