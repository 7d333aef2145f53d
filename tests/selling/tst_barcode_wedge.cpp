// The keyboard-wedge scanner: codes end after a 100 ms pause, are read back from the Thai layout,
// and pass only the length and character checks; the wrapper takes every key of the application
// whichever control has the focus, leaves the key to that control, and never takes a password.
#include "temp_data_folder.h"
#include "utils/barcode_keyboard_listener.h"
#include "widgets/barcode_keyboard_widget.h"

#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

class TstBarcodeWedge final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gatheredTextBecomesACode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code"); // empty: rejected
        QTest::newRow("plain") << u"8851234500017"_s << u"8851234500017"_s;
        QTest::newRow("ends with Enter") << u"ABC-123\r"_s << u"ABC-123"_s;
        QTest::newRow("line feed and blanks around") << u"  ab_c.9\n"_s << u"ab_c.9"_s;
        QTest::newRow("three characters") << u"123"_s << QString();
        QTest::newRow("exactly four") << u"1234"_s << u"1234"_s;
        QTest::newRow("exactly fifty") << QString(50, u'7') << QString(50, u'7');
        QTest::newRow("fifty-one") << QString(51, u'7') << QString();
        QTest::newRow("a space inside") << u"12 34"_s << QString();
        QTest::newRow("other punctuation") << u"12/34"_s << QString();
        // Typed on the Thai layout: the digit row's keys, and "-" on the key of ข.
        QTest::newRow("Thai layout digits") << u"ๅ/-ภ"_s << u"1234"_s;
        QTest::newRow("Thai layout dash") << u"ๅ/ขภถ"_s << u"12-45"_s;
        QTest::newRow("Thai text that is no code") << u"สวัสดี ครับ"_s << QString();
    }
    void gatheredTextBecomesACode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QCOMPARE(BarcodeKeyboardListener::codeFrom(typed), code);
    }

    void aCodeIsDeliveredAfterThePauseOnly()
    {
        QStringList codes;
        BarcodeKeyboardListener listener([&codes](const QString &c) { codes << c; });
        for (const QChar c : u"4901234567894"_s)
            listener.handleKeyboardInput(QString(c));
        QVERIFY(codes.isEmpty()); // not before the pause
        QTRY_COMPARE_WITH_TIMEOUT(codes, QStringList { u"4901234567894"_s }, 5000);
        QVERIFY(listener.isIdle());

        // A person typing slowly: every key ends up alone and is rejected.
        for (const QChar c : u"hello"_s) {
            listener.handleKeyboardInput(QString(c));
            QTRY_VERIFY_WITH_TIMEOUT(listener.isIdle(), 5000);
        }
        QCOMPARE(codes.size(), 1);

        // dispose drops what was gathered.
        listener.handleKeyboardInput(u"12345"_s);
        listener.dispose();
        QVERIFY(listener.isIdle());
        listener.handleKeyboardInput(u"9"_s);
        QTRY_VERIFY_WITH_TIMEOUT(listener.isIdle(), 5000);
        QCOMPARE(codes.size(), 1);
    }

    void theWrapperTakesEveryKeyAndLeavesItToTheField()
    {
        QStringList codes;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *screen = new QLineEdit;
        auto *wedge = new BarcodeKeyboardWidget(screen, [&codes](const QString &c) { codes << c; });
        layout->addWidget(wedge);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(wedge->isRegistered());

        // Keys typed into the screen's own field reach the field and the listener, once each.
        screen->setFocus();
        QTest::keyClicks(screen, u"ABC-123"_s);
        QTest::keyClick(screen, Qt::Key_Return);
        QCOMPARE(screen->text(), u"ABC-123"_s);
        QTRY_COMPARE_WITH_TIMEOUT(codes, QStringList { u"ABC-123"_s }, 5000);

        // The same keys on the Thai layout arrive as Thai characters and are read back.
        screen->clear();
        for (const QChar c : u"ๅ/-ภถ"_s) // keys of a layout QTest cannot name: by their text
            QTest::sendKeyEvent(QTest::Click, screen, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTRY_COMPARE_WITH_TIMEOUT(codes.size(), 2, 5000);
        QCOMPARE(codes.last(), u"12345"_s);
        codes.removeLast();

        // A dialog over the screen: its field's keys are still taken.
        QDialog dialog(&window);
        auto *other = new QLineEdit(&dialog);
        dialog.show();
        other->setFocus();
        QTest::keyClicks(other, u"X-9999"_s);
        QTRY_COMPARE_WITH_TIMEOUT(codes.size(), 2, 5000);
        QCOMPARE(codes.last(), u"X-9999"_s);
        QCOMPARE(other->text(), u"X-9999"_s);

        // A password field is never read, not even its first characters joined to a scan.
        auto *password = new QLineEdit(&dialog);
        password->setEchoMode(QLineEdit::Password);
        password->setFocus();
        QTest::keyClicks(password, u"secret1234"_s);
        QTRY_VERIFY_WITH_TIMEOUT(wedge->listener().isIdle(), 5000);
        QCOMPARE(codes.size(), 2);
        QCOMPARE(password->text(), u"secret1234"_s);

        // Held keys repeat nothing.
        other->setFocus();
        QTest::keyClicks(other, u"77"_s);
        for (int i = 0; i < 4; ++i)
            QTest::sendKeyEvent(QTest::Press, other, Qt::Key_7, '7', Qt::NoModifier);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, u"7"_s, true);
        QCoreApplication::sendEvent(other, &repeat);
        QTRY_VERIFY_WITH_TIMEOUT(wedge->listener().isIdle(), 5000);
        QCOMPARE(codes.last(), u"777777"_s);
    }

    void theHandlerGoesWithTheWrapper()
    {
        QStringList codes;
        auto *field = new QLineEdit;
        auto *wedge = new BarcodeKeyboardWidget(field, [&codes](const QString &c) { codes << c; });
        wedge->show();
        delete wedge;
        QLineEdit after;
        after.show();
        QTest::keyClicks(&after, u"12345678"_s);
        QVERIFY(codes.isEmpty());
    }
};

QTEST_MAIN(TstBarcodeWedge)
#include "tst_barcode_wedge.moc"
