#pragma once
// The full-screen menu: laid over the whole window of the screen that opens it, it lists the
// menu sections and, as a grid of large pictures, the entries of the selected section that the
// user's role may open. Choosing an entry closes it and replaces the current route; it also
// logs out. Owned by the window it covers; deletes itself when it closes.
#include "models/shared/menu_item.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class QFrame;
class QScrollArea;

namespace core {
class Navigator;
}

class FullScreenMenuOverlay final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FullScreenMenuOverlay)

public:
    // Opens the menu over `context`'s window and returns at once (the menu is open when this
    // returns). The route the menu replaces is that of `context`'s navigator. Without a
    // MenuContext the menu reads MenuContextSource and rebuilds when it notifies.
    static FullScreenMenuOverlay *show(QWidget *context, const MenuContext &menu);
    static FullScreenMenuOverlay *show(QWidget *context);
    using QWidget::show;

    ~FullScreenMenuOverlay() override;

    // Rebuilds the menu for a new session, shift or settings state.
    void setMenuContext(const MenuContext &menu);

    QString selectedSection() const { return m_selectedSection; }
    // Picks a section as a tap on its button does: selects it and remembers it on the device.
    void selectSection(const QString &key);
    // Keys of the sections listed (those with an entry the role may open), in order.
    QStringList listedSections() const;
    // The entries of the selected section shown in the grid, in order.
    QList<MenuItem> shownItems() const;
    bool isLandscape() const { return m_landscape; }
    bool isClosing() const { return m_closing; }

    // Closes the menu (hides it at once, deletes it later). Does nothing the second time.
    void closeMenu();

    // Awaits `logout` (when set), then removes every route of `navigator` (if it still lives)
    // and opens "/login". A failure of the logout is logged and the login still opens.
    static QCoro::Task<void> logOutThenOpenLogin(
        QPointer<core::Navigator> navigator, std::function<QCoro::Task<void>()> logout, QString owner);

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    FullScreenMenuOverlay(QWidget *context, MenuContext menu, bool followSource);

    void rebuild();
    QWidget *buildHeader();
    QWidget *buildSectionColumn(const QList<MenuSectionDescriptor> &sections);
    QWidget *buildSectionStrip(const QList<MenuSectionDescriptor> &sections);
    QWidget *buildContent();
    QList<MenuSectionDescriptor> listedSectionDescriptors() const;
    QList<MenuItem> _getMenuItemsForSection(const QString &sectionKey) const;
    void _loadLastSelectedSection();
    void _saveSelectedSection(const QString &key);
    void onItemChosen(const MenuItem &item);
    void onLogout();
    void placePanel();

    QPointer<core::Navigator> m_navigator;
    MenuContext m_menu;
    QString m_selectedSection;
    QList<MenuSectionDescriptor> m_sections;
    bool m_landscape = true;
    bool m_closing = false;
    bool m_loggingOut = false;
    int m_stripScroll = 0; // the portrait strip's scroll position, kept across rebuilds
    QFrame *m_panel = nullptr;
    QScrollArea *m_strip = nullptr;
};
