/*
 * Builds the page frame with its bar buttons and tab bar, and keeps one tab widget at a time in
 * the space below. A click on the bar and a call from code both end in showTab, which deletes the
 * tab on display and builds the chosen one from the scope.
 */
#include "screens/settings/print_settings_screen.h"

#include "core/app_scope.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "screens/sales/receipt_preview_screen.h"
#include "screens/settings/advanced_print_tab.h"
#include "screens/settings/printer_management_tab.h"
#include "screens/settings/receipt_content_tab.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/app_drawer.h"
#include "widgets/page_scaffold.h"

#include <QDialog>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using TE = TranslationExtension;

PrintSettingsScreen::PrintSettingsScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("printSettingsScreen"));
    auto *scaffold = PageScaffold::fill(this, TE::tr(QStringLiteral("print_settings")));
    if (QToolButton *menu = scaffold->menuButton()) {
        menu->setIcon(
            CustomIcons::materialIcon(QStringLiteral("apps"), AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
        menu->setToolTip(QStringLiteral("เมนูทั้งหมด"));
    }
    auto *drawer = new AppDrawer(this);
    QToolButton *drawerButton = scaffold->addAction(QStringLiteral("menu"), QStringLiteral("เมนู"));
    connect(drawerButton, &QToolButton::clicked, drawer, &AppDrawer::openDrawer);
    QToolButton *preview = scaffold->addAction(QStringLiteral("visibility"), TE::tr(QStringLiteral("view_preview")));
    preview->setObjectName(QStringLiteral("receiptPreviewButton"));
    connect(preview, &QToolButton::clicked, this, [this] {
        // Outside a navigator there is nowhere to push the preview, so the click does nothing.
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->push(new ReceiptPreviewScreen(m_scope));
    });

    m_tabs = new QTabBar(scaffold->body());
    m_tabs->setObjectName(QStringLiteral("printSettingsTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    const QColor iconColor(AppTheme::kPrimaryDark);
    // The tabs are added in the order of the Tab enum, because currentChanged delivers a bare
    // index that is cast to it: 0 is PrinterManagement, 1 Content, 2 Advanced.
    m_tabs->addTab(CustomIcons::materialIcon(QStringLiteral("print"), AppTheme::kIconSize, iconColor),
        TE::tr(QStringLiteral("printer_management")));
    m_tabs->addTab(CustomIcons::materialIcon(QStringLiteral("text_fields"), AppTheme::kIconSize, iconColor),
        TE::tr(QStringLiteral("content_tab")));
    m_tabs->addTab(CustomIcons::materialIcon(QStringLiteral("settings"), AppTheme::kIconSize, iconColor),
        TE::tr(QStringLiteral("advanced_tab")));
    scaffold->bodyLayout()->addWidget(m_tabs);
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, AppTheme::kGap, 0, 0);
    scaffold->bodyLayout()->addLayout(m_bodyLayout, 1);
    // Connected only now, because adding the first tab already moves the current index from -1 to
    // 0, and showTab would then run before m_bodyLayout exists.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { showTab(Tab(index)); });
    // Index 0 is already current, so no signal comes for it and the first tab is built by a direct
    // call.
    showTab(PrinterManagement);
}

void PrintSettingsScreen::showTab(Tab tab)
{
    // With the bar on 0, showTab(Content) only moves it to 1; the signal calls back with the same
    // tab, finds the index equal and builds it. Without the return the tab would be built twice.
    if (m_tabs->currentIndex() != tab) {
        m_tabs->setCurrentIndex(tab); // runs showTab again through currentChanged
        return;
    }
    // Null on the first call, where delete does nothing. Later the old tab is destroyed on the
    // spot, so a coroutine of a tab must check after waiting that the tab still exists.
    delete m_current;
    switch (tab) {
    case PrinterManagement:
        m_current = new PrinterManagementTab(m_scope, this);
        break;
    case Content:
        m_current = new ReceiptContentTab(m_scope, this);
        break;
    case Advanced:
        m_current = new AdvancedPrintTab(m_scope, this);
        break;
    }
    m_bodyLayout->addWidget(m_current, 1);
    // A widget created under a parent that is already visible starts out hidden.
    m_current->show();
}
