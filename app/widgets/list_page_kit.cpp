#include "widgets/list_page_kit.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "widgets/app_drawer.h"
#include "widgets/page_scaffold.h"

#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace listpage {

void useAppsMenuButton(PageScaffold *scaffold)
{
    scaffold->menuButton()->setIcon(
        CustomIcons::materialIcon(QStringLiteral("apps"), AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    scaffold->menuButton()->setToolTip(QStringLiteral("เมนูทั้งหมด"));
}

Menus addMenus(PageScaffold *scaffold, QWidget *page)
{
    useAppsMenuButton(scaffold);
    Menus menus;
    menus.drawer = new AppDrawer(page);
    menus.drawerButton = scaffold->addAction(QStringLiteral("menu"), QStringLiteral("เมนู"));
    QObject::connect(menus.drawerButton, &QToolButton::clicked, menus.drawer, &AppDrawer::openDrawer);
    return menus;
}

QPushButton *makeAddButton(QWidget *page, const QString &iconName, const QString &toolTip, const QString &objectName)
{
    auto *button = new QPushButton(page);
    button->setObjectName(objectName);
    AppTheme::setVariant(button, QStringLiteral("fab"));
    button->setIcon(CustomIcons::materialIcon(iconName, AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    button->setIconSize(QSize(AppTheme::kBarIconSize, AppTheme::kBarIconSize));
    button->setFixedSize(AppTheme::kFabSize, AppTheme::kFabSize);
    button->setToolTip(toolTip);
    return button;
}

QLineEdit *makeSearchField(
    QWidget *parent, const QString &objectName, const QString &placeholder, std::function<void()> onSearch)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setClearButtonEnabled(true);
    field->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium))),
        QLineEdit::LeadingPosition);
    QObject::connect(field, &QLineEdit::textChanged, field, [field, onSearch](const QString &text) {
        if (text.isEmpty()) { // the clear button searches again at once
            onSearch();
            return;
        }
        // Each change schedules its own check; only the one that still sees its text searches.
        QTimer::singleShot(500, field, [field, onSearch, text] {
            if (field->text() == text)
                onSearch();
        });
    });
    return field;
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->setObjectName(QString());
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace listpage
