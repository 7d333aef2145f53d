// The keyboard-wedge scanner: codes end after a 100 ms pause, measured on the keys' own times, are
// read back from the Thai layout, and pass only the length and character checks; the wrapper takes
// every key of the application whichever control has the focus, leaves the key to that control,
// never takes a password, counts presses queued behind a busy window one by one, and keeps a scan
// out of a field marked for it.
#include "temp_data_folder.h"
#include "utils/barcode_keyboard_listener.h"
#include "widgets/barcode_keyboard_widget.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Keeps the thread busy, as a window held up by long work on it.
void stall(int ms)
{
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < ms) { }
}

// One key event with its own time, as the platform hands it over.
void sendKey(QWidget *to, QEvent::Type type, const QString &text, quint64 stamp, bool autoRepeat = false)
{
    const int key = text == u"\r" ? int(Qt::Key_Return) : int(text.at(0).toUpper().unicode());
    QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
    event.setTimestamp(stamp);
    QCoreApplication::sendEvent(to, &event);
}

// Types `text` with a press and a release per character, `gapMs` apart, from `stamp` on; answers
// the time after the last key.
quint64 typeInto(QWidget *to, const QString &text, quint64 stamp, quint64 gapMs = 5)
{
    for (const QChar c : text) {
        sendKey(to, QEvent::KeyPress, QString(c), stamp);
        sendKey(to, QEvent::KeyRelease, QString(c), stamp + 1);
        stamp += gapMs;
    }
    return stamp;
}

} // namespace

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

    // Keys with their own times: the gap between the times decides, not when the keys are handled.
    void codesEndByTheKeysOwnTimes_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("gapMs"); // between the first code's last key and the second's first
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("apart") << u"8851000984638"_s << 120 << QStringList { u"8851000984638"_s, u"8851000457781"_s };
        QTest::newRow("just over the pause")
            << u"8851000984638"_s << 101 << QStringList { u"8851000984638"_s, u"8851000457781"_s };
        QTest::newRow("within the pause: one text, too long") << QString(40, u'7') << 50 << QStringList {};
        QTest::newRow("within the pause: one text") << u"1234"_s << 60 << QStringList { u"12348851000457781"_s };
    }
    void codesEndByTheKeysOwnTimes()
    {
        QFETCH(QString, first);
        QFETCH(int, gapMs);
        QFETCH(QStringList, codes);
        QStringList got;
        BarcodeKeyboardListener listener([&got](const QString &c) { got << c; });
        // All handled at once, as after a busy window: the keys' times still part the codes.
        quint64 at = 1000;
        for (const QChar c : first) {
            listener.handleKeyboardInput(QString(c), at);
            at += 5;
        }
        at += quint64(gapMs) - 5;
        for (const QChar c : u"8851000457781\r"_s) {
            listener.handleKeyboardInput(QString(c), at);
            at += 5;
        }
        QTRY_VERIFY_WITH_TIMEOUT(listener.isIdle(), 5000);
        QCOMPARE(got, codes);
    }

    void aBusyWindowDoesNotSplitACode()
    {
        QStringList got;
        BarcodeKeyboardListener listener([&got](const QString &c) { got << c; });
        quint64 at = 5000;
        for (const QChar c : u"885100"_s) {
            listener.handleKeyboardInput(QString(c), at);
            at += 5;
        }
        // The window is held up while the scanner types on; the pause timer is overdue when the
        // loop runs again, before the waiting keys are handled.
        stall(300);
        QCoreApplication::processEvents();
        QVERIFY(got.isEmpty());
        for (const QChar c : u"0189439\r"_s) {
            listener.handleKeyboardInput(QString(c), at);
            at += 5;
        }
        QTRY_COMPARE_WITH_TIMEOUT(got, QStringList { u"8851000189439"_s }, 5000);
    }

    void pressesQueuedBehindAStallAreNoRepeats()
    {
        QStringList codes;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit;
        layout->addWidget(new BarcodeKeyboardWidget(field, [&codes](const QString &c) { codes << c; }));
        window.show();
        field->setFocus();
        // "8800": the platform's look-ahead took each second press, queued right behind the
        // release before it, for a repeat; each has its own time, unlike a held key's repeat.
        struct Key
        {
            QEvent::Type type;
            QString text;
            quint64 stamp;
            bool repeat;
        };
        const Key keys[] = { { QEvent::KeyPress, u"8"_s, 100, false }, { QEvent::KeyRelease, u"8"_s, 103, true },
            { QEvent::KeyPress, u"8"_s, 106, true }, { QEvent::KeyRelease, u"8"_s, 109, false },
            { QEvent::KeyPress, u"0"_s, 112, false }, { QEvent::KeyRelease, u"0"_s, 115, true },
            { QEvent::KeyPress, u"0"_s, 118, true }, { QEvent::KeyRelease, u"0"_s, 121, false } };
        for (const Key &k : keys)
            sendKey(field, k.type, k.text, k.stamp, k.repeat);
        const quint64 at = 124;
        // A held key: its repeats are a release and a press of one time.
        sendKey(field, QEvent::KeyPress, u"5"_s, at);
        sendKey(field, QEvent::KeyRelease, u"5"_s, at + 30, true);
        sendKey(field, QEvent::KeyPress, u"5"_s, at + 30, true);
        sendKey(field, QEvent::KeyRelease, u"5"_s, at + 40);
        QTRY_COMPARE_WITH_TIMEOUT(codes, QStringList { u"88005"_s }, 5000);
    }

    void aScanStaysOutOfAMarkedField()
    {
        QStringList codes;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new BarcodeKeyboardWidget(new QWidget, [&codes](const QString &c) { codes << c; }));
        window.show();
        QDialog editor(&window);
        auto *quantity = new QLineEdit(u"3"_s, &editor);
        BarcodeKeyboardWidget::keepScansOutOf(quantity);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save, &editor);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &editor, &QDialog::accept);
        auto *column = new QVBoxLayout(&editor);
        column->addWidget(quantity);
        column->addWidget(buttons);
        buttons->button(QDialogButtonBox::Save)->setDefault(true);
        QSignalSpy saved(&editor, &QDialog::accepted);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        quantity->setFocus();

        // A scan: the field keeps its number, the editor stays open, the code is delivered.
        quint64 at = typeInto(quantity, u"8851000984638\r"_s, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(codes, QStringList { u"8851000984638"_s }, 5000);
        QCOMPARE(quantity->text(), u"3"_s);
        QVERIFY(editor.isVisible());
        QCOMPARE(saved.count(), 0);

        // The cashier's own typing: a key, then Enter well after it, saves as before.
        at = typeInto(quantity, u"5"_s, at + 500);
        typeInto(quantity, u"\r"_s, at + 400);
        QCOMPARE(quantity->text(), u"35"_s);
        QCOMPARE(saved.count(), 1);

        // An unmarked field takes the scan as typed (and the code goes on as well).
        QLineEdit plain;
        plain.show();
        plain.setFocus();
        typeInto(&plain, u"8851000457781"_s, at + 2000);
        QTRY_COMPARE_WITH_TIMEOUT(codes.size(), 2, 5000);
        QCOMPARE(plain.text(), u"8851000457781"_s);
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
