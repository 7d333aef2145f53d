#include "screens/products/product_group_list_tab.h"

#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ProductGroupListTab::ProductGroupListTab(core::AppScope &, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProductGroupListTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, AppTheme::kGapMedium, 0, 0);
    auto *bar = new QHBoxLayout;
    auto *attributes = new QPushButton(
        QIcon(CustomIcons::materialIcon(QStringLiteral("tune"), AppTheme::kIconSize, QColor(AppTheme::kPrimary))),
        QStringLiteral("คุณสมบัติสินค้า"), this);
    attributes->setObjectName(QStringLiteral("groupAttributesButton"));
    AppTheme::setVariant(attributes, QStringLiteral("secondary"));
    connect(attributes, &QPushButton::clicked, this, [this] {
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pushNamed(QStringLiteral("/attributes"));
    });
    bar->addWidget(attributes);
    bar->addStretch(1);
    column->addLayout(bar);
    column->addStretch(1);
    auto *icon = new QLabel(this);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("inventory"), 64, QColor(AppTheme::kTextHint)));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("ยังไม่มีกลุ่มสินค้า"), this);
    title->setObjectName(QStringLiteral("groupEmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(title, QStringLiteral("subtitle"));
    column->addWidget(title);
    auto *hint = new QLabel(QStringLiteral("เริ่มต้นด้วยการสร้างกลุ่มสินค้าใหม่"), this);
    hint->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(hint, QStringLiteral("muted"));
    column->addWidget(hint);
    auto *create = new QPushButton(
        QIcon(CustomIcons::materialIcon(QStringLiteral("add"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))),
        QStringLiteral("สร้างกลุ่มสินค้าแรก"), this);
    create->setObjectName(QStringLiteral("groupCreateFirst"));
    connect(create, &QPushButton::clicked, this, &ProductGroupListTab::navigateToCreate);
    column->addWidget(create, 0, Qt::AlignCenter);
    column->addStretch(1);
}

void ProductGroupListTab::navigateToCreate()
{
    if (core::Navigator *nav = core::Navigator::of(this))
        nav->pushNamed(QStringLiteral("/product-group-form"));
}
