// The wheel over a form: past a combo box or a spin box without the focus it scrolls the page and
// leaves the value; once the control has the focus it steps the value.
#include "theme/wheel_focus.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// One notch down over the middle of `target`, delivered as the window system delivers it.
void wheelDown(QWidget *target)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(
        at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(target, &wheel);
}

} // namespace

class TestWheelFocus final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { WheelFocus::install(*qApp); }

    void wheelScrollsThePageUntilTheControlHasFocus_data()
    {
        QTest::addColumn<bool>("spinBox");
        QTest::newRow("combo box") << false;
        QTest::newRow("spin box") << true;
    }

    void wheelScrollsThePageUntilTheControlHasFocus()
    {
        QFETCH(bool, spinBox);
        QScrollArea page;
        page.resize(300, 200);
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        QWidget *control = nullptr;
        const auto value = [&] {
            return spinBox ? static_cast<QSpinBox *>(control)->value()
                           : static_cast<QComboBox *>(control)->currentIndex();
        };
        if (spinBox) {
            auto *spin = new QSpinBox(body);
            spin->setRange(0, 10);
            spin->setValue(5);
            control = spin;
        } else {
            auto *combo = new QComboBox(body);
            combo->addItems({ QStringLiteral("เครื่องดื่ม"), QStringLiteral("ขนม"), QStringLiteral("ของใช้") });
            control = combo;
        }
        // Another field holds the focus, as the form's first field would.
        auto *other = new QLineEdit(body);
        column->addWidget(other);
        column->addWidget(control);
        column->addSpacing(2000);
        page.setWidget(body);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        const int before = value();

        wheelDown(control);
        QCOMPARE(value(), before);
        QVERIFY2(page.verticalScrollBar()->value() > 0, "the page did not scroll");
        QVERIFY(!control->hasFocus());

        control->setFocus();
        QTRY_VERIFY(control->hasFocus());
        const int scrolled = page.verticalScrollBar()->value();
        wheelDown(control);
        QVERIFY(value() != before);
        QCOMPARE(page.verticalScrollBar()->value(), scrolled);
    }
};

QTEST_MAIN(TestWheelFocus)
#include "tst_wheel_focus.moc"
