// A menu opened from a button at the window's right edge stays inside the window; one that fits
// where it opens keeps its place.
#include "theme/menu_in_window.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>

class TestMenuInWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MenuInWindow::install(*qApp); }

    void menuStaysInsideItsWindow()
    {
        QWidget window;
        window.setGeometry(100, 100, 600, 400);
        auto *more = new QToolButton(&window);
        more->setGeometry(560, 0, 40, 40);
        auto *menu = new QMenu(more);
        menu->addAction(QStringLiteral("แก้ไขข้อมูลลูกค้า"));
        menu->addAction(QStringLiteral("ลบลูกค้า"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());

        // Opened under the button's left corner, as a tool button opens its menu.
        menu->popup(more->mapToGlobal(QPoint(0, more->height())));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY2(inside.contains(menu->geometry()), "the menu runs past the window");
        QCOMPARE(menu->geometry().top(), more->mapToGlobal(QPoint(0, more->height())).y());
        menu->hide();

        const QPoint roomy = window.mapToGlobal(QPoint(20, 40));
        menu->popup(roomy);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->pos(), roomy);
        menu->hide();
    }
};

QTEST_MAIN(TestMenuInWindow)
#include "tst_menu_in_window.moc"
