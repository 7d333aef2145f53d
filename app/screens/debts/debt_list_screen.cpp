/*
 * Lays out the debts page as a scaffold with menus, a refresh button and three DebtTab pages that
 * differ only in the Kind they are given.
 */
#include "screens/debts/debt_list_screen.h"

#include "core/coro.h"
#include "screens/debts/debt_tab.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

DebtListScreen::DebtListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DebtListScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("การจัดการใบแจ้งหนี้"));
    listpage::addMenus(m_scaffold, this);
    // The shown tab's page again (the pull-down of a touch screen).
    QToolButton *reload = m_scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("debtListRefresh"));
    // The lambda reads m_tabs at the click, so it may be connected before the tabs are made. Only
    // the current tab loads again; with no current tab the cast gives null and nothing happens.
    connect(reload, &QToolButton::clicked, this, [this] {
        if (auto *tab = qobject_cast<DebtTab *>(m_tabs->currentWidget()))
            core::runDetached(tab->_loadDebts(), QStringLiteral("DebtListScreen"));
    });
    m_tabs = new QTabWidget(m_scaffold->body());
    m_tabs->setObjectName(QStringLiteral("debtTabs"));
    // Each tab loads its first page when it is first shown.
    m_all = new DebtTab(DebtTabState::Kind::all, scope, m_tabs);
    m_overdue = new DebtTab(DebtTabState::Kind::overdue, scope, m_tabs);
    m_dueSoon = new DebtTab(DebtTabState::Kind::dueSoon, scope, m_tabs);
    m_tabs->addTab(m_all, QStringLiteral("รายการทั้งหมด"));
    m_tabs->addTab(m_overdue, QStringLiteral("เลยกำหนดชำระ"));
    m_tabs->addTab(m_dueSoon, QStringLiteral("ใกล้ครบกำหนด"));
    // The stretch gives the tabs the height left in the body.
    m_scaffold->bodyLayout()->addWidget(m_tabs, 1);
}
