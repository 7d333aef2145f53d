/*
 * Puts a ProductGroupListTab under a page title and anchors an add button to it; the page holds no
 * group data of its own, and a click is handed on to the tab's navigateToCreate.
 */
#include "screens/product_groups/product_group_list_screen.h"

#include "core/coro.h"
#include "screens/products/product_group_list_tab.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QPushButton>
#include <QVBoxLayout>

ProductGroupListScreen::ProductGroupListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProductGroupListScreen"));
    auto *scaffold = PageScaffold::fill(this, QStringLiteral("กลุ่มสินค้า (Product Groups)"));
    m_list = new ProductGroupListTab(scope, scaffold->body());
    scaffold->bodyLayout()->addWidget(m_list, 1);
    m_create = listpage::makeAddButton(
        this, QStringLiteral("add"), QStringLiteral("สร้างกลุ่มสินค้า"), QStringLiteral("groupListCreateButton"));
    listpage::extendAddButton(m_create, QStringLiteral("สร้างกลุ่มสินค้า"));
    FloatingButtonAnchor::attach(m_create, m_list);
    // navigateToCreate returns a coroutine, which a click handler cannot await, so runDetached
    // takes it over and the handler returns at once.
    connect(m_create, &QPushButton::clicked, this,
        [this] { core::runDetached(m_list->navigateToCreate(), QStringLiteral("ProductGroupListScreen")); });
}

ProductGroupListScreen::~ProductGroupListScreen() = default;
