// The layout check the screenshot test relies on finds what it says it finds: a cut text below a
// scroll area's fold, a table column that cuts a figure with no tooltip, a scroll bar shown with
// nothing to scroll.
#include "../common/layout_faults.h"

#include <QLabel>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

bool anyFault(const QStringList &faults, const QString &part)
{
    return std::any_of(faults.cbegin(), faults.cend(), [&part](const QString &f) { return f.contains(part); });
}

} // namespace

class TestLayoutFaults final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aCutTextBelowTheFoldIsFound()
    {
        QWidget window;
        window.resize(300, 200);
        auto *scroll = new QScrollArea(&window);
        scroll->setGeometry(0, 0, 300, 200);
        auto *content = new QWidget;
        content->resize(280, 900);
        auto *cut = new QLabel(u"วงเงินเครดิตสูงสุดของซัพพลายเออร์รายนี้"_s, content);
        cut->setGeometry(0, 800, 40, 30);
        scroll->setWidget(content);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(layoutcheck::visibleRect(cut, &window).isEmpty());
        QVERIFY(anyFault(layoutcheck::faults(&window), u"its text is cut"_s));
        cut->setFixedWidth(cut->minimumSizeHint().width());
        QVERIFY(!anyFault(layoutcheck::faults(&window), u"its text is cut"_s));
    }

    void aScrollBarWithNothingToScrollIsFound()
    {
        QWidget window;
        window.resize(300, 200);
        auto *scroll = new QScrollArea(&window);
        scroll->setGeometry(0, 0, 300, 200);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto *content = new QWidget;
        content->resize(200, 100);
        scroll->setWidget(content);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(anyFault(layoutcheck::faults(&window), u"nothing to scroll"_s));
        content->resize(200, 900);
        QVERIFY(!anyFault(layoutcheck::faults(&window), u"nothing to scroll"_s));
    }

    void aColumnThatCutsAFigureNeedsATooltip()
    {
        QWidget window;
        window.resize(400, 200);
        auto *table = new QTableView(&window);
        table->setGeometry(0, 0, 400, 200);
        QStandardItemModel model(1, 2);
        model.setItem(0, 0, new QStandardItem(u"10/12"_s));
        auto *amount = new QStandardItem(u"฿14,250.00"_s);
        model.setItem(0, 1, amount);
        table->setModel(&model);
        table->setColumnWidth(1, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(anyFault(layoutcheck::faults(&window), u"column 1 cuts"_s));
        amount->setToolTip(amount->text());
        QVERIFY(!anyFault(layoutcheck::faults(&window), u"column 1 cuts"_s));
        amount->setToolTip(QString());
        table->resizeColumnToContents(1);
        QVERIFY(!anyFault(layoutcheck::faults(&window), u"column 1 cuts"_s));
    }
};

QTEST_MAIN(TestLayoutFaults)
#include "tst_layout_faults.moc"
