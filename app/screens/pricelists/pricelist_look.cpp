/*
 * Shared pieces for showing and changing a price list: the status line, the action menu with its
 * button, the snack bar for an outcome and the question before a delete. None of them keeps state
 * or changes a list; the menu calls back through MenuActions, and the caller does the work and
 * passes the outcome to tell.
 */
#include "screens/pricelists/pricelist_look.h"

#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/question_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace pricelistlook {

QWidget *statusLine(bool isActive, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("pricelistStatus"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    const QRgb color = isActive ? AppTheme::kSuccess : AppTheme::kDanger;
    row->addWidget(detailkit::iconLabel(
        isActive ? QStringLiteral("check_circle") : QStringLiteral("cancel"), AppTheme::kIconSize, color, line));
    QLabel *text = detailkit::strong(isActive ? QStringLiteral("เปิดใช้งาน") : QStringLiteral("ปิดใช้งาน"), color, line);
    text->setObjectName(QStringLiteral("pricelistStatusText"));
    row->addWidget(text);
    row->addStretch(1);
    return line;
}

// The entries are fixed by the list as it was when the menu was built, so a changed list needs a
// new menu. `parent` also serves as the context of the connections and must not be null, or Qt
// refuses to make them.
QMenu *makeMenu(const Pricelist &pricelist, QWidget *parent, MenuActions actions)
{
    auto *menu = new QMenu(parent);
    const auto icon = [](const QString &name, QRgb color) {
        return QIcon(CustomIcons::materialIcon(name, AppTheme::kIconSize, QColor(color)));
    };
    // Edit is optional: with an empty onEdit the entry is left out. onToggle is connected without
    // such a check, so callers have to supply it.
    if (actions.onEdit) {
        QAction *edit = menu->addAction(icon(QStringLiteral("edit"), AppTheme::kTextMedium), QStringLiteral("แก้ไข"));
        edit->setObjectName(QStringLiteral("pricelistEdit"));
        QObject::connect(edit, &QAction::triggered, parent, actions.onEdit);
    }
    // The entry names what a click will do, not the present status. An active list offers
    // "ปิดใช้งาน" here, while statusLine shows that same text for a list that is already off.
    QAction *toggle
        = menu->addAction(icon(pricelist.isActive ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                              AppTheme::kTextMedium),
            pricelist.isActive ? QStringLiteral("ปิดใช้งาน") : QStringLiteral("เปิดใช้งาน"));
    toggle->setObjectName(QStringLiteral("pricelistToggle"));
    QObject::connect(toggle, &QAction::triggered, parent, actions.onToggle);
    if (!pricelist.isDefault) {
        QAction *remove = menu->addAction(icon(QStringLiteral("delete"), AppTheme::kDanger), QStringLiteral("ลบ"));
        remove->setObjectName(QStringLiteral("pricelistDelete"));
        QObject::connect(remove, &QAction::triggered, parent, actions.onDelete);
    }
    return menu;
}

QToolButton *makeMenuButton(const Pricelist &pricelist, const QString &objectName, QWidget *parent, MenuActions actions)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(QStringLiteral("เมนู"));
    AppTheme::setVariant(button, QStringLiteral("icon"));
    button->setFixedSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    button->setIcon(
        CustomIcons::materialIcon(QStringLiteral("more_vert"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    button->setPopupMode(QToolButton::InstantPopup);
    // QToolButton::setMenu does not take ownership, so the menu is made with the button as its
    // parent and goes away with it.
    button->setMenu(makeMenu(pricelist, button, std::move(actions)));
    return button;
}

void tell(const QWidget *from, const PricelistListState::ChangeOutcome &outcome)
{
    using Ending = PricelistListState::ChangeEnding;
    if (outcome.message.isEmpty())
        return;
    // The colour follows `ending`, not `ok`: success and refused have their own kinds, and any
    // other ending counts as an error.
    const core::SnackKind kind = outcome.ending == Ending::success ? core::SnackKind::Success
        : outcome.ending == Ending::refused                        ? core::SnackKind::Warning
                                                                   : core::SnackKind::Error;
    core::showSnack(from, outcome.message, kind);
}

QCoro::Task<bool> mayDelete(QWidget *from, bool isDefault, QString question)
{
    // No question for the default list: true sends the caller straight on to its delete call,
    // whose outcome then tells the user what happened. The menu offers no delete for such a list,
    // so this matters for calls that come another way.
    if (isDefault)
        co_return true;
    co_return co_await questionkit::ask(
        from, questionkit::confirmDelete(QStringLiteral("pricelistDeleteQuestion"), question));
}

} // namespace pricelistlook
