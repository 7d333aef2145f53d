#pragma once
// The side drawer of the back-office screens: a panel sliding in over the left of its screen's
// page with who is logged in, on which terminal and shift, the menu sections with the entries
// the role may open, the API configuration and logout. Owned by the page it covers; hidden until
// the screen opens it.
#include "models/shared/menu_item.h"

#include <QPointer>
#include <QWidget>

class QDialog;
class QFrame;
class QPropertyAnimation;

class AppDrawer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDrawer)

public:
    static constexpr int kPanelWidth = 304;

    // Follows MenuContextSource: reads it now and rebuilds whenever it notifies.
    explicit AppDrawer(QWidget *page);
    // Shows `menu` until setMenuContext() gives another.
    AppDrawer(const MenuContext &menu, QWidget *page);
    ~AppDrawer() override;

    void setMenuContext(const MenuContext &menu);

    // Rebuilds (the route on screen may have changed) and slides the panel in.
    void openDrawer();
    void closeDrawer();
    bool isOpen() const { return m_open; }

    // The sections drawn, as filtered for the role (empty sections left out).
    QList<MenuSection> shownSections() const { return m_shownSections; }

Q_SIGNALS:
    void opened();
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void rebuild();
    QWidget *buildHeader();
    QWidget *_buildMenuSection(const QString &role, const MenuSection &section, const QString &currentRoute);
    QWidget *_buildDrawerItem(const std::optional<QString> &iconAsset, const std::optional<QString> &icon,
        const QString &identifier, const QString &route, const QString &titleKey, bool selected);
    QWidget *_buildSectionHeader(const QString &sectionKey);
    void _showLogoutDialog();
    void onItemTapped(const QString &route, bool selected);
    void onApiConfigTapped();
    void onLogoutConfirmed();
    void placePanel();

    MenuContext m_menu;
    QList<MenuSection> m_shownSections;
    bool m_open = false;
    QFrame *m_panel = nullptr;
    QWidget *m_content = nullptr;
    QPropertyAnimation *m_slide = nullptr;
    QPointer<QDialog> m_logoutDialog;
};
