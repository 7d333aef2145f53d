#pragma once
// The menu entries both menus show (the full-screen menu and the side drawer): the entry record,
// the one catalogue of every section and entry, and what the menus need to know about the
// session, the open shift and the shop settings (MenuContext).
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One menu entry: the named route it opens, its picture (exactly one of a Material Design icon
// name and an asset path), the translation key of its label and the roles that see it.
struct MenuItem final
{
    QString route;
    std::optional<QString> icon;
    QString titleKey;
    QStringList allowedRoles;
    std::optional<QString> iconAsset;

    // Whether `role` is one of allowedRoles (exact, case-sensitive text).
    bool isVisibleTo(const QString &role) const { return allowedRoles.contains(role); }

    friend bool operator==(const MenuItem &, const MenuItem &) = default;
};

// A section of the side drawer: its translation key and its entries in display order.
struct MenuSection final
{
    QString key;
    QList<MenuItem> items;

    friend bool operator==(const MenuSection &, const MenuSection &) = default;
};

// A section of the full-screen menu: its translation key and its Material Design icon name.
struct MenuSectionDescriptor final
{
    QString key;
    QString icon;

    friend bool operator==(const MenuSectionDescriptor &, const MenuSectionDescriptor &) = default;
};

// The three shop settings that decide whether some entries are listed at all. The defaults are
// what a shop without these settings has.
struct MenuSettings final
{
    bool workerMode = false; // "worker_mode" is "enabled"
    bool cartCheckPromotionProduct = false; // "cart_check_promotion_product" is "enabled"
    bool instantStockMode = true; // "instant_stock_mode" missing or "enabled"
};

// Every section and entry of the menus, in display order. Stateless.
class MenuCatalogue final
{
public:
    MenuCatalogue() = delete;

    static inline const QString guestRole = QStringLiteral("guest");
    static inline const QString salesSection = QStringLiteral("sales_section");
    static inline const QString reportsSection = QStringLiteral("reports_section");
    static inline const QString managementSection = QStringLiteral("management_section");
    static inline const QString inventorySection = QStringLiteral("inventory_section");
    static inline const QString serviceManagementSection = QStringLiteral("service_management_section");
    static inline const QString settingsSection = QStringLiteral("settings_section");
    static inline const QString userGuideSection = QStringLiteral("user_guide_section");

    // The seven sections of the full-screen menu, in order.
    static QList<MenuSectionDescriptor> menuSections();

    // The full-screen menu's entries of `sectionKey` in catalogue order, with the setting
    // conditions applied but not the role filter. A key that names no section gives none.
    static QList<MenuItem> itemsForSection(const QString &sectionKey, const MenuSettings &settings);

    // The drawer's sections in its order (sales, reports, management, inventory, settings,
    // service management) with the drawer's own pictures and the setting conditions applied,
    // not the role filter. The first sales entry is "/pos" while a shift is open, else
    // "/shift-open".
    static QList<MenuSection> drawerSections(const MenuSettings &settings, bool shiftOpen);

    // Every catalogue entry in catalogue order as the full-screen menu draws it, conditions
    // ignored (67 entries).
    static QList<MenuItem> allItems();

    // The entries of `items` that `role` may open, in their order.
    static QList<MenuItem> visibleTo(const QList<MenuItem> &items, const QString &role);

    // The role the menus filter by: `userRole`, or "guest" when it is empty.
    static QString menuRole(const QString &userRole);
};

// What the menus read about the session, the terminal's shift and the shop settings, and how
// they log out. The application root fills it from its state holders.
struct MenuContext final
{
    QString role; // the logged-in user's role; empty with no user or no role
    QString userName; // empty with no user or no name
    QString terminalName; // the user's terminal; empty when none
    std::optional<int> currentShiftId; // the open shift of this terminal, if any
    bool canOpenShift = false; // no shift is open on the terminal (ownership "noShift")
    MenuSettings settings;
    // Ends the session; the menus await it before they open "/login". Absent: nothing to end.
    std::function<QCoro::Task<void>()> logout;

    // role, or "guest" when empty.
    QString effectiveRole() const { return MenuCatalogue::menuRole(role); }
};

// The application-wide source the menus read their MenuContext from when a screen opens them
// without one, and the signal they rebuild on. The root installs the factory and calls
// notifyChanged() whenever the session, shift, settings or language holders notify.
class MenuContextSource final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuContextSource)

public:
    static MenuContextSource *instance();

    void setFactory(std::function<MenuContext()> factory);
    // The factory's answer; a default context (guest, no shift) without a factory.
    MenuContext current() const;
    void notifyChanged() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    MenuContextSource() = default;
    std::function<MenuContext()> m_factory;
};
