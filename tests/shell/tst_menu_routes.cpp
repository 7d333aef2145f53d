// Every tile of both menus against the route table, per role: a tile a role sees opens a route
// that exists, is built and admits that role, so no tile leads to the access-denied page.
#include "models/shared/menu_item.h"
#include "shell/app_routes.h"

#include <QHash>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every tile either menu can show: the full-screen menu's and the drawer's, with every setting
// condition met and with and without an open shift.
QList<MenuItem> everyTile()
{
    const MenuSettings everything { true, true, false };
    QList<MenuItem> tiles;
    for (const MenuSectionDescriptor &section : MenuCatalogue::menuSections())
        tiles += MenuCatalogue::itemsForSection(section.key, everything);
    for (const bool shiftOpen : { false, true }) {
        for (const MenuSection &section : MenuCatalogue::drawerSections(everything, shiftOpen))
            tiles += section.items;
    }
    return tiles;
}

} // namespace

class TstMenuRoutes final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyTileOpensARouteItsRoleMayOpen_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("mustSee");
        QTest::addColumn<QStringList>("mustNotSee");
        QTest::newRow("cashier") << u"cashier"_s << QStringList { u"/pos"_s, u"/resource-timer"_s }
                                 << QStringList { u"/bookings"_s, u"/resource-timeline"_s,
                                        u"/resource-monthly-schedule"_s, u"/print-settings"_s };
        QTest::newRow("manager") << u"manager"_s << QStringList { u"/bookings"_s, u"/sales-report"_s }
                                 << QStringList { u"/tax-report"_s, u"/purchase-tax-report"_s, u"/purchase-orders"_s };
        QTest::newRow("admin") << u"admin"_s << QStringList { u"/tax-report"_s, u"/purchase-tax-report"_s }
                               << QStringList();
        QTest::newRow("supervisor") << u"supervisor"_s << QStringList() << QStringList();
        QTest::newRow("guest") << MenuCatalogue::guestRole << QStringList() << QStringList();
    }

    void everyTileOpensARouteItsRoleMayOpen()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, mustSee);
        QFETCH(QStringList, mustNotSee);
        QHash<QString, AppRoutes::Info> routes;
        for (const AppRoutes::Info &info : AppRoutes::table())
            routes.insert(info.name, info);

        QStringList seen;
        for (const MenuItem &tile : MenuCatalogue::visibleTo(everyTile(), role)) {
            seen << tile.route;
            const auto route = routes.constFind(tile.route);
            QVERIFY2(route != routes.constEnd(), qPrintable(tile.route + u" is no route"_s));
            QVERIFY2(route->built, qPrintable(tile.route + u" has no screen in this build"_s));
            // A route without roles has no role guard.
            QVERIFY2(route->roles.isEmpty() || route->roles.contains(role),
                qPrintable(tile.titleKey + u" shows for "_s + role + u" but "_s + tile.route + u" admits only "_s
                    + route->roles.join(u", "_s)));
        }
        for (const QString &route : mustSee)
            QVERIFY2(seen.contains(route), qPrintable(route));
        for (const QString &route : mustNotSee)
            QVERIFY2(!seen.contains(route), qPrintable(route));
    }
};

QTEST_GUILESS_MAIN(TstMenuRoutes)
#include "tst_menu_routes.moc"
