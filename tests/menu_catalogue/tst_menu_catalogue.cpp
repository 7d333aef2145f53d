// The menu catalogue: sections, entries per role, the setting conditions and the drawer's variant.
#include "models/shared/menu_item.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps the order of the items, so a comparison with a written-out list fails on a moved entry as
// well as on a missing or extra one.
QStringList routesOf(const QList<MenuItem> &items)
{
    QStringList routes;
    for (const MenuItem &item : items)
        routes.append(item.route);
    return routes;
}

// Skipping empty parts means a doubled or leading space, easily left where string pieces are
// joined, does not turn into an empty route in the expected list.
QStringList split(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

// The result points into the list passed in, so the caller has to keep that list in a variable for
// as long as it uses the pointer. A temporary would leave it dangling. The first match wins, and
// an absent route gives null, which the tests use to prove that an entry is missing.
const MenuItem *findItem(const QList<MenuSection> &sections, const QString &route)
{
    for (const MenuSection &section : sections) {
        for (const MenuItem &item : section.items) {
            if (item.route == route)
                return &item;
        }
    }
    return nullptr;
}

// Glues the sections together in the order of menuSections(). Comparing the result with allItems()
// therefore shows that no entry is lost between sections, listed under two of them or out of
// sequence.
QList<MenuItem> allMenuItems(const MenuSettings &settings)
{
    QList<MenuItem> items;
    for (const MenuSectionDescriptor &section : MenuCatalogue::menuSections())
        items += MenuCatalogue::itemsForSection(section.key, settings);
    return items;
}

} // namespace

// Slots whose name ends in _data fill the table for the slot named without that ending, which then
// runs once per row. QFETCH finds a column by its name and type, so a renamed or retyped column
// has to change in both places. The tests share no fields.
class TstMenuCatalogue final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionsInOrder()
    {
        QStringList keys;
        QStringList icons;
        for (const MenuSectionDescriptor &section : MenuCatalogue::menuSections()) {
            keys.append(section.key);
            icons.append(section.icon);
        }
        // This is the order of the full menu. The drawer has its own:
        // drawerSectionsFollowTheShift() expects settings before service management there, and no
        // user guide.
        QCOMPARE(keys,
            split(u"sales_section reports_section management_section inventory_section "
                  u"service_management_section settings_section user_guide_section"_s));
        QCOMPARE(icons, split(u"point_of_sale bar_chart inventory warehouse business settings help"_s));
    }

    void everyEntryHasOnePictureAndItsOwnRoute()
    {
        const QList<MenuItem> items = MenuCatalogue::allItems();
        // The total also appears in drawerLacksSomeEntriesAndSwapsPictures(), as 67 - 10. A new
        // catalogue entry changes both numbers, or the list of routes the drawer leaves out.
        QCOMPARE(items.size(), 67);
        QSet<QString> routes;
        for (const MenuItem &item : items) {
            // Comparing the two flags with != is an exclusive or: an entry with both an icon and
            // an asset fails, and so does one with neither.
            QVERIFY2(item.icon.has_value() != item.iconAsset.has_value(), qPrintable(item.route));
            QVERIFY2(!item.allowedRoles.isEmpty(), qPrintable(item.route));
            routes.insert(item.route);
        }
        // A set drops duplicates, so it holds 67 routes only if no two of the 67 entries share
        // one. The lookups by route further down depend on that.
        QCOMPARE(routes.size(), 67);
        // With every condition met, the sections together list the whole catalogue in order.
        const MenuSettings all { true, true, false };
        // The third setting is instant stock, and it is false here because /countings and
        // /documents are listed only while it is off. With it on, the joined list would fall two
        // entries short.
        QCOMPARE(allMenuItems(all), items);
    }

    void unknownSectionHasNoEntries()
    {
        // A key that names no section gives an empty list, not a fallback section. The next line
        // asks the same of a null key.
        QVERIFY(MenuCatalogue::itemsForSection(u"bogus"_s, {}).isEmpty());
        QVERIFY(MenuCatalogue::itemsForSection(QString(), {}).isEmpty());
    }

    // The expected routes hold for default settings, as the test passes {}. Entries tied to a
    // setting are therefore missing even from the admin rows: /countings and /documents, for
    // example, are not in "admin inventory". They are covered by settingConditions().
    void roleSeesOnlyItsEntries_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("routes");

        const QString sales = MenuCatalogue::salesSection;
        const QString reports = MenuCatalogue::reportsSection;
        const QString management = MenuCatalogue::managementSection;
        const QString inventory = MenuCatalogue::inventorySection;
        const QString service = MenuCatalogue::serviceManagementSection;
        const QString settings = MenuCatalogue::settingsSection;
        const QString guide = MenuCatalogue::userGuideSection;
        // The four entries managers see. The admin row puts /resources before them and
        // /service-settings after them, which also pins where those two stand in the section.
        const QStringList serviceAll
            = split(u"/bookings /resource-timeline /resource-monthly-schedule /resource-timer"_s);

        QTest::newRow("cashier sales") << u"cashier"_s << sales << split(u"/pos /sales /debts /quotations"_s);
        QTest::newRow("cashier reports") << u"cashier"_s << reports << QStringList();
        QTest::newRow("cashier management") << u"cashier"_s << management << QStringList { u"/customers"_s };
        QTest::newRow("cashier inventory") << u"cashier"_s << inventory << QStringList();
        QTest::newRow("cashier service") << u"cashier"_s << service << QStringList { u"/resource-timer"_s };
        QTest::newRow("cashier settings") << u"cashier"_s << settings << QStringList();
        QTest::newRow("cashier guide") << u"cashier"_s << guide << QStringList { u"/video-user-guide"_s };

        QTest::newRow("manager sales") << u"manager"_s << sales
                                       << split(u"/pos /sales /shift-history /debts /debt-payments /quotations"_s);
        // Four reports that settingConditions_data() lists for an admin are missing here:
        // /pos-terminal-sales-report, /tax-report, /purchase-tax-report and /dubious-log-report. A
        // manager must not gain them by accident.
        QTest::newRow("manager reports")
            << u"manager"_s << reports
            << split(u"/dashboard /sales-report /cost-profit-report /purchase-expense-report "
                     u"/payment-method-report /expense-report /special-reports "
                     u"/project-requisition-report /project-items-report"_s);
        QTest::newRow("manager management")
            << u"manager"_s << management
            << split(u"/products /categories /product-pins /pricelists /customers /product-note-management "
                     u"/workers /suppliers /promotions /expenses /projects /requisitions"_s);
        // Compared with the admin row below, a manager lacks /stock-transfers, /purchase-orders
        // and /stock-locations.
        QTest::newRow("manager inventory")
            << u"manager"_s << inventory
            << split(u"/stock-report /product-detail /serial-barcode-print /expiration-report /stock-adjustments "
                     u"/serial-numbers /expiration-management"_s);
        QTest::newRow("manager service") << u"manager"_s << service << serviceAll;
        QTest::newRow("manager settings") << u"manager"_s << settings << QStringList { u"/print-settings"_s };

        QTest::newRow("admin service") << u"admin"_s << service
                                       << (QStringList { u"/resources"_s } + serviceAll
                                              + QStringList { u"/service-settings"_s });
        QTest::newRow("admin settings")
            << u"admin"_s << settings
            << split(u"/settings /payment-integration-settings /print-settings /a4-receipt-settings "
                     u"/dotmatrix-settings /label-printer-settings /weight-scale-config /weight-barcode-print "
                     u"/cctv-viewer"_s);
        QTest::newRow("admin inventory")
            << u"admin"_s << inventory
            << split(u"/stock-report /product-detail /serial-barcode-print /expiration-report /stock-adjustments "
                     u"/stock-transfers /purchase-orders /serial-numbers /expiration-management /stock-locations"_s);

        // Roles are exact texts and none implies another; nobody names "guest" or "supervisor".
        for (const QString &role : { u"guest"_s, u"supervisor"_s, u"Cashier"_s, u"ADMIN"_s, u" admin"_s }) {
            // Five roles times seven sections give 35 rows, each expecting nothing. "Cashier",
            // "ADMIN" and " admin" would start to see entries if the role match ever ignored case
            // or trimmed blanks.
            for (const MenuSectionDescriptor &section : MenuCatalogue::menuSections()) {
                QTest::newRow(qPrintable(role + u' ' + section.key)) << role << section.key << QStringList();
            }
        }
    }

    void roleSeesOnlyItsEntries()
    {
        QFETCH(QString, role);
        QFETCH(QString, section);
        QFETCH(QStringList, routes);
        // The order of the two calls matters to the reader of a failure: the section and its
        // settings choose the entries first, then the role filters them.
        QCOMPARE(routesOf(MenuCatalogue::visibleTo(MenuCatalogue::itemsForSection(section, {}), role)), routes);
    }

    // A null role turns into "guest", while a given role passes through unchanged. A context that
    // was never filled in takes the same way, and as the guest rows above expect no entries, a
    // missing user sees an empty menu.
    void missingRoleCountsAsGuest()
    {
        QCOMPARE(MenuCatalogue::menuRole(QString()), u"guest"_s);
        QCOMPARE(MenuCatalogue::menuRole(u"cashier"_s), u"cashier"_s);
        MenuContext context;
        QCOMPARE(context.effectiveRole(), u"guest"_s);
    }

    void settingConditions_data()
    {
        QTest::addColumn<bool>("workerMode");
        QTest::addColumn<bool>("customerPackages");
        QTest::addColumn<bool>("instantStock");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("routes");

        const QString reports = MenuCatalogue::reportsSection;
        const QString inventory = MenuCatalogue::inventorySection;
        // The report lists are cut exactly where a conditional entry belongs. The later pieces
        // start with a space so that they can be appended directly.
        const QString baseReports = u"/dashboard /sales-report /pos-terminal-sales-report /cost-profit-report "
                                    u"/purchase-expense-report /tax-report /purchase-tax-report "
                                    u"/payment-method-report /dubious-log-report"_s;
        const QString tailReports = u" /expense-report /special-reports"_s;
        const QString projectReports = u" /project-requisition-report /project-items-report"_s;
        QTest::newRow("reports, switches off")
            << false << false << true << reports << split(baseReports + tailReports + projectReports);
        // Worker mode puts its report between /dubious-log-report and /expense-report, not at the
        // end of the section.
        QTest::newRow("reports, worker mode")
            << true << false << true << reports
            << split(baseReports + u" /worker-sales-report"_s + tailReports + projectReports);
        // The customer package report goes after /special-reports and before the project reports.
        QTest::newRow("reports, customer packages")
            << false << true << true << reports
            << split(baseReports + tailReports + u" /customer-package-report"_s + projectReports);

        const QString head = u"/stock-report /product-detail /serial-barcode-print /expiration-report "
                             u"/stock-adjustments /stock-transfers /purchase-orders"_s;
        const QString tail = u" /serial-numbers /expiration-management /stock-locations"_s;
        // This switch works the other way round from the two above: turning it on removes entries.
        // /countings and /documents come back, right after /purchase-orders, when it is off.
        QTest::newRow("inventory, instant stock on") << false << false << true << inventory << split(head + tail);
        QTest::newRow("inventory, instant stock off")
            << false << false << false << inventory << split(head + u" /countings /documents"_s + tail);
    }

    void settingConditions()
    {
        QFETCH(bool, workerMode);
        QFETCH(bool, customerPackages);
        QFETCH(bool, instantStock);
        QFETCH(QString, section);
        QFETCH(QStringList, routes);
        // The values are matched by position, and all three are bool, so a change in the order of
        // the members would compile and quietly test the wrong switch.
        const MenuSettings settings { workerMode, customerPackages, instantStock };
        // Run as admin, since a role that may not see an entry would hide the effect of the
        // setting.
        QCOMPARE(
            routesOf(MenuCatalogue::visibleTo(MenuCatalogue::itemsForSection(section, settings), u"admin"_s)), routes);
    }

    void drawerSectionsFollowTheShift()
    {
        // The second argument tells whether a shift is open. Without one, the sales section starts
        // with /shift-open in the place of /pos.
        const QList<MenuSection> closed = MenuCatalogue::drawerSections({}, false);
        QStringList keys;
        for (const MenuSection &section : closed)
            keys.append(section.key);
        QCOMPARE(keys,
            split(u"sales_section reports_section management_section inventory_section "
                  u"settings_section service_management_section"_s));

        const MenuItem &open = closed.first().items.first();
        QCOMPARE(open.route, u"/shift-open"_s);
        QCOMPARE(open.titleKey, u"shift_open"_s);
        QCOMPARE(open.icon, std::optional<QString>(u"login"_s));
        QCOMPARE(open.allowedRoles, split(u"cashier manager admin"_s));
        QVERIFY(!findItem(closed, u"/pos"_s));

        const QList<MenuSection> during = MenuCatalogue::drawerSections({}, true);
        // With a shift open the whole first entry has to equal the menu's own, picture and roles
        // included, not just its route.
        QCOMPARE(during.first().items.first(), MenuCatalogue::itemsForSection(MenuCatalogue::salesSection, {}).first());
        QVERIFY(!findItem(during, u"/shift-open"_s));
    }

    void drawerForCashier()
    {
        QStringList shown;
        for (const MenuSection &section : MenuCatalogue::drawerSections({}, false)) {
            const QList<MenuItem> visible = MenuCatalogue::visibleTo(section.items, u"cashier"_s);
            // The test itself drops sections left without visible entries. drawerSections() knows
            // no role and still returns them.
            if (!visible.isEmpty())
                shown.append(section.key + u':' + routesOf(visible).join(u','));
        }
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(shown,
            (QStringList {
                u"sales_section:/shift-open,/sales,/debts,/quotations"_s,
                u"management_section:/customers"_s,
                u"service_management_section:/resource-timer"_s,
            }));
    }

    void drawerLacksSomeEntriesAndSwapsPictures()
    {
        // All conditions are met, so an entry missing below is missing because the drawer leaves
        // it out and not because a setting hides it.
        const MenuSettings all { true, true, false };
        const QList<MenuSection> drawer = MenuCatalogue::drawerSections(all, true);
        for (const QString &route : split(u"/special-reports /project-requisition-report /project-items-report "
                                          u"/projects /requisitions /serial-barcode-print /countings /documents "
                                          u"/service-settings /video-user-guide"_s)) {
            QVERIFY2(!findItem(drawer, route), qPrintable(route));
        }
        int count = 0;
        for (const MenuSection &section : drawer)
            count += int(section.items.size());
        // The loop above proves that ten named routes are absent. The total proves that nothing
        // else is: 67 - 10 = 57.
        QCOMPARE(count, 67 - 10);

        const QList<std::pair<QString, QString>> icons {
            { u"/payment-method-report"_s, u"payments"_s },
            { u"/worker-sales-report"_s, u"badge"_s },
            { u"/payment-methods"_s, u"payment"_s },
            { u"/product-detail"_s, u"qr_code_scanner"_s },
            { u"/payment-integration-settings"_s, u"payment"_s },
        };
        for (const auto &[route, icon] : icons) {
            const MenuItem *item = findItem(drawer, route);
            QVERIFY2(item, qPrintable(route));
            QCOMPARE(item->icon, std::optional<QString>(icon));
            // An entry given an icon must lose its asset, or it would have two pictures and break
            // the rule checked for the catalogue.
            QVERIFY(!item->iconAsset);
        }
        const MenuItem *adjustments = findItem(drawer, u"/stock-adjustments"_s);
        QVERIFY(adjustments);
        QCOMPARE(adjustments->iconAsset, std::optional<QString>(u"assets/icons/stock_count.png"_s));

        // Every other drawer entry is the menu's own, roles and picture included.
        const QList<MenuItem> menu = MenuCatalogue::allItems();
        for (const MenuSection &section : drawer) {
            for (const MenuItem &item : section.items) {
                const auto it
                    = std::find_if(menu.begin(), menu.end(), [&](const MenuItem &m) { return m.route == item.route; });
                QVERIFY2(it != menu.end(), qPrintable(item.route));
                QCOMPARE(item.allowedRoles, it->allowedRoles);
                QCOMPARE(item.titleKey, it->titleKey);
                // Six entries may differ in their picture: the five in the table and
                // /stock-adjustments. Their roles and title key have already been compared above,
                // so only the comparison of the whole item is skipped for them.
                const bool swapped = item.route == u"/stock-adjustments"_s
                    || std::any_of(icons.begin(), icons.end(), [&](const auto &p) { return p.first == item.route; });
                if (!swapped)
                    QCOMPARE(item, *it);
            }
        }
    }

    void drawerFollowsSettingConditions()
    {
        const QList<MenuSection> off = MenuCatalogue::drawerSections({}, true);
        QVERIFY(!findItem(off, u"/worker-sales-report"_s));
        QVERIFY(!findItem(off, u"/customer-package-report"_s));
        // Instant stock stays on here, as it has no bearing on the two reports; the first two
        // values bring them in.
        const QList<MenuSection> on = MenuCatalogue::drawerSections({ true, true, true }, true);
        QVERIFY(findItem(on, u"/worker-sales-report"_s));
        QVERIFY(findItem(on, u"/customer-package-report"_s));
    }
};

// Runs with a plain QCoreApplication, so the test needs no display. Code under test that starts to
// use widgets or fonts would need QTEST_MAIN instead.
QTEST_GUILESS_MAIN(TstMenuCatalogue)
#include "tst_menu_catalogue.moc"
