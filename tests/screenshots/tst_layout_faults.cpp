// The layout check the screenshot test relies on finds what it says it finds: a cut text below a
// scroll area's fold, a table column that cuts a figure with no tooltip, a scroll bar shown with
// nothing to scroll, a stray sideways scroll bar, a header squeezed into its own scroll area and a
// page's list squeezed by a panel above it, a button on the window's bottom edge, and a floating
// add button over a table's rows.
#include "../common/layout_faults.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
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

    // A list whose cards are a scroll bar's width too wide scrolls sideways by a few pixels.
    void aStraySidewaysScrollBarIsFound()
    {
        QWidget window;
        window.resize(400, 300);
        auto *scroll = new QScrollArea(&window);
        scroll->setGeometry(0, 0, 400, 300);
        auto *content = new QWidget;
        content->resize(410, 900);
        scroll->setWidget(content);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(anyFault(layoutcheck::faults(&window), u"scrolls sideways"_s));
        content->resize(1600, 900); // a wide table is worth scrolling to
        QVERIFY(!anyFault(layoutcheck::faults(&window), u"scrolls sideways"_s));
        content->resize(300, 900);
        QVERIFY(!anyFault(layoutcheck::faults(&window), u"scrolls sideways"_s));
    }

    // A form's header squeezed into a strip that scrolls its own fields.
    void aHeaderSqueezedIntoItsOwnScrollAreaIsFound()
    {
        QWidget window;
        window.resize(600, 500);
        auto *column = new QVBoxLayout(&window);
        auto *header = new QScrollArea(&window);
        header->setWidgetResizable(true);
        auto *fields = new QWidget;
        auto *rows = new QVBoxLayout(fields);
        for (int i = 0; i < 5; ++i)
            rows->addWidget(new QLabel(u"ช่องข้อมูล"_s, fields));
        rows->addSpacing(300);
        header->setWidget(fields);
        header->setFixedHeight(120);
        column->addWidget(header);
        column->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(anyFault(layoutcheck::faults(&window), u"squeezed to 120 px"_s));
        header->setFixedHeight(fields->sizeHint().height() + 4);
        QVERIFY(!anyFault(layoutcheck::faults(&window), u"scrolls its own content"_s));
    }

    // A page's list squeezed under a tall filter panel; with the panel folded it fills the page.
    void aSqueezedListIsFound()
    {
        QWidget window;
        window.resize(1280, 720);
        auto *column = new QVBoxLayout(&window);
        auto *filters = new QWidget(&window);
        filters->setFixedHeight(450);
        column->addWidget(filters);
        auto *list = new QListView(&window);
        column->addWidget(list, 1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(anyFault(layoutcheck::faults(&window), u"the list is squeezed"_s));
        filters->setFixedHeight(120);
        QTRY_VERIFY(list->height() > 500);
        QVERIFY(!anyFault(layoutcheck::faults(&window), u"the list is squeezed"_s));
    }

    // A page's add button floating over a table's last rows hides their painted "⋮"; with the
    // table ending above it nothing is under it.
    void anAddButtonOverATablesRowsIsFound()
    {
        QWidget window;
        window.resize(600, 400);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *table = new QTableView(&window);
        QStandardItemModel model(30, 2);
        table->setModel(&model);
        column->addWidget(table);
        auto *add = new QPushButton(&window);
        add->setProperty("variant", u"fab"_s);
        add->setGeometry(520, 320, AppTheme::kFabSize, AppTheme::kFabSize);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(anyFault(layoutcheck::faults(&window), u"covers the rows of QTableView"_s));
        column->setContentsMargins(0, 0, 0, window.height() - 320 + AppTheme::kGap);
        QTRY_VERIFY(table->geometry().bottom() < 320);
        QVERIFY(!anyFault(layoutcheck::faults(&window), u"covers the rows"_s));
    }

    // A button on the window's bottom edge, and the same with a margin under it.
    void aButtonOnTheBottomEdgeIsFound()
    {
        QWidget window;
        window.resize(600, 400);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        auto *pay = new QPushButton(u"ชำระเงิน"_s, &window);
        pay->setMinimumHeight(AppTheme::kTouchTarget);
        column->addWidget(pay);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(anyFault(layoutcheck::faults(&window), u"bottom edge"_s));
        column->setContentsMargins(0, 0, 0, AppTheme::kGap);
        QTRY_VERIFY(pay->geometry().bottom() < window.height() - 1);
        QVERIFY(!anyFault(layoutcheck::faults(&window), u"bottom edge"_s));
    }
};

QTEST_MAIN(TestLayoutFaults)
#include "tst_layout_faults.moc"
