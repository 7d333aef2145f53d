// The framework pieces that sit under every holder and service.
#include "core/app_scope.h"
#include "core/change_notifier.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/json_reader.h"
#include "core/json_text.h"

#include <QCoroTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <limits>
#include <unistd.h>

using core::JsonReader;

namespace {

// Gathers what the console log sends to its sink. The console tests install captureLine with
// ConsoleLog::setSink, run the code under test and compare this list with the text they expect.
// The list sits at namespace scope because captureLine is a free function and has nowhere else to
// put a line. init() empties it before each test function and cleanup() takes the sink away again,
// so one test's lines do not reach the next.
QStringList g_lines;
void captureLine(const QString &line)
{
    g_lines.append(line);
}

// Text that does not parse, or whose top level is not an object, gives an empty object. A typo in
// a test's literal therefore shows up as missing keys, not as a parse error.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// What the process writes to stderr while one lives, read back from a file.
class StderrToFile final
{
public:
    // The redirection is made on the file descriptor, not on the stdio stream, so it catches stdio
    // output and direct writes to the descriptor alike.
    StderrToFile()
    {
        m_file.open();
        // Text still buffered from earlier belongs to the real stderr; without this flush it would
        // end up in the file.
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrToFile()
    {
        // The flush has to come before the descriptor is restored, or the last buffered text would
        // go to the real stderr instead of the file.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    // Returns everything written since construction, not just what came after the previous call,
    // so later checks must count the earlier output too.
    QByteArray written()
    {
        std::fflush(stderr);
        // A second QFile has its own read position. Descriptor 2 shares its offset with m_file, so
        // reading through m_file would move the place where the next write lands.
        QFile again(m_file.fileName());
        again.open(QIODevice::ReadOnly);
        return again.readAll();
    }

private:
    QTemporaryFile m_file;
    // A duplicate of the original stderr, owned by this object: the destructor puts it back on
    // descriptor 2 and then closes it.
    int m_saved = -1;
};

QCoro::Task<int> failingLater()
{
    // Suspending first makes the throw happen later, from the event loop, when the caller has
    // already gone on. The co_await also makes this a coroutine, so the exception is kept in the
    // task instead of leaving the call itself.
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    throw std::runtime_error("boom");
}

} // namespace

// Each private slot is run as a test, except that a slot ending in _data supplies the rows for its
// namesake, and init() and cleanup() run around each test and each row.
class TstCore final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { g_lines.clear(); }
    // Runs even when a failed check has returned early from the test, so captureLine does not stay
    // installed.
    void cleanup() { core::ConsoleLog::setSink(nullptr); }

    void strictIntegers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("integer") << QByteArray(R"({"n": 3})") << true << qint64(3);
        // A real without a fraction counts as an integer, so 2.0 reads as 2 while 2.5 below is
        // refused.
        QTest::newRow("whole real") << QByteArray(R"({"n": 2.0})") << true << qint64(2);
        QTest::newRow("negative") << QByteArray(R"({"n": -7})") << true << qint64(-7);
        QTest::newRow("fractional real") << QByteArray(R"({"n": 2.5})") << false << qint64(0);
        // No conversion between kinds takes place: the text "3" and the flag true throw, just as
        // null and a missing key do.
        QTest::newRow("text") << QByteArray(R"({"n": "3"})") << false << qint64(0);
        QTest::newRow("flag") << QByteArray(R"({"n": true})") << false << qint64(0);
        QTest::newRow("missing") << QByteArray(R"({})") << false << qint64(0);
        QTest::newRow("null") << QByteArray(R"({"n": null})") << false << qint64(0);
    }
    void strictIntegers()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        const JsonReader r(QJsonDocument::fromJson(json).object(), QStringLiteral("rec"));
        if (ok) {
            QCOMPARE(r.requireInt(QStringLiteral("n")), value);
        } else {
            QVERIFY_THROWS_EXCEPTION(core::JsonError, r.requireInt(QStringLiteral("n")));
        }
    }

    // A null gives the caller's default, as a missing key does (9 and 4 here), or an empty
    // optional. A value of another kind, such as 5 read as a string, throws instead of hiding
    // behind the default.
    void optionalGettersTreatNullAsAbsentButRejectWrongKinds()
    {
        const JsonReader r(parse(R"({"a": null, "s": 5, "b": "yes", "t": "x"})"));
        QCOMPARE(r.optInt(QStringLiteral("a"), 9), 9);
        QCOMPARE(r.optInt(QStringLiteral("missing"), 4), 4);
        QCOMPARE(r.optString(QStringLiteral("t")), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(core::JsonError, r.optString(QStringLiteral("s")));
        QVERIFY_THROWS_EXCEPTION(core::JsonError, r.optBool(QStringLiteral("b")));
        QVERIFY(!r.maybeDouble(QStringLiteral("a")).has_value());
    }

    void preferredKeyOrder()
    {
        // The order of the names passed in decides, not the order in the object. QJsonObject sorts
        // its keys, which puts "total" ahead of "total_records", yet the answer must be 5 and not
        // 57.
        const JsonReader both(parse(R"({"total_records": 5, "total": 57})"));
        QCOMPARE(*both.maybeIntOf({ QStringLiteral("total_records"), QStringLiteral("total") }), 5);
        const JsonReader fallback(parse(R"({"total": 57})"));
        QCOMPARE(*fallback.maybeIntOf({ QStringLiteral("total_records"), QStringLiteral("total") }), 57);
    }

    void lenientGetters_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("asInt");
        QTest::addColumn<double>("asDouble");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<QString>("asString");
        QTest::newRow("number") << QByteArray(R"({"v": 12.75})") << qint64(12) << 12.75 << true
                                << QStringLiteral("12.75");
        // Spaces around the digits are ignored for the numbers but kept in the string. As a flag
        // this text is false, although the number 12.75 above is true.
        QTest::newRow("numeric text") << QByteArray(R"({"v": " 42 "})") << qint64(42) << 42.0 << false
                                      << QStringLiteral(" 42 ");
        QTest::newRow("true text") << QByteArray(R"({"v": "true"})") << qint64(-1) << -1.0 << true
                                   << QStringLiteral("true");
        QTest::newRow("one text") << QByteArray(R"({"v": "1"})") << qint64(1) << 1.0 << true << QStringLiteral("1");
        // A flag does not turn into 0 or 1 for the numeric getters, which give their fallback -1,
        // but it does have a string form.
        QTest::newRow("flag") << QByteArray(R"({"v": false})") << qint64(-1) << -1.0 << false
                              << QStringLiteral("false");
        QTest::newRow("whole number") << QByteArray(R"({"v": 20.0})") << qint64(20) << 20.0 << true
                                      << QStringLiteral("20");
        QTest::newRow("object") << QByteArray(R"({"v": {}})") << qint64(-1) << -1.0 << false << QStringLiteral("dflt");
        QTest::newRow("missing") << QByteArray(R"({})") << qint64(-1) << -1.0 << false << QStringLiteral("dflt");
    }
    void lenientGetters()
    {
        QFETCH(QByteArray, json);
        const JsonReader r(QJsonDocument::fromJson(json).object());
        // The fallbacks -1, -1.0, false and "dflt" passed below are the values the rows expect
        // wherever "v" cannot be converted, so the two must be changed together.
        const QString v = QStringLiteral("v");
        QTEST(r.lenientInt(v, -1), "asInt");
        QTEST(r.lenientDouble(v, -1.0), "asDouble");
        QTEST(r.lenientBool(v, false), "asBool");
        QTEST(r.lenientString(v, QStringLiteral("dflt")), "asString");
    }

    // Numbers at and past the ends of qint64: the largest qint64 is not a double, so its nearest
    // double (2^63) must fall back rather than wrap to the smallest value.
    void lenientIntEdges_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("2^63 written as the largest qint64")
            << QByteArray(R"({"v": 9223372036854775807})") << qint64(-1);
        QTest::newRow("2^63 as a real") << QByteArray(R"({"v": 9223372036854775807.0})") << qint64(-1);
        QTest::newRow("2^63 as a text") << QByteArray(R"({"v": "9223372036854775808"})") << qint64(-1);
        QTest::newRow("beyond, 1e19") << QByteArray(R"({"v": 1e19})") << qint64(-1);
        // Just below 2^63 doubles lie 1024 apart, so this is 2^63 - 1024, the largest value that a
        // range check made on doubles must still let through.
        QTest::newRow("largest double below 2^63")
            << QByteArray(R"({"v": 9223372036854774784})") << qint64(9223372036854774784LL);
        // Unlike the upper end, -2^63 is exactly a double, so the lower bound is included.
        QTest::newRow("smallest qint64") << QByteArray(R"({"v": -9223372036854775808})") << min;
        QTest::newRow("below the smallest") << QByteArray(R"({"v": -1e19})") << qint64(-1);
        QTest::newRow("infinity text") << QByteArray(R"({"v": "inf"})") << qint64(-1);
        // The cut is towards zero: -2.9 gives -2, not -3.
        QTest::newRow("fraction truncates") << QByteArray(R"({"v": -2.9})") << qint64(-2);
    }
    void lenientIntEdges()
    {
        QFETCH(QByteArray, json);
        const JsonReader r(QJsonDocument::fromJson(json).object());
        QTEST(r.lenientInt(QStringLiteral("v"), -1), "expected");
    }

    void scopeCreatesLazilyInDependencyOrderAndDestroysInReverse()
    {
        // A member function of a local struct cannot use an automatic variable of the enclosing
        // function, so the list is static. It then outlives the call and has to be cleared at the
        // start.
        static QStringList destroyed;
        destroyed.clear();
        struct Tracked
        {
            QString name;
            explicit Tracked(QString n)
                : name(std::move(n))
            {
            }
            ~Tracked() { destroyed.append(name); }
        };
        struct A : Tracked
        {
            A()
                : Tracked(QStringLiteral("A"))
            {
            }
        };
        // The raw pointer does not own the A; the scope does. That is why B has to be destroyed
        // before A.
        struct B : Tracked
        {
            A *a;
            explicit B(A *linked)
                : Tracked(QStringLiteral("B"))
                , a(linked)
            {
            }
        };
        struct C : Tracked
        {
            C()
                : Tracked(QStringLiteral("C"))
            {
            }
        };
        {
            core::AppScope scope;
            int builtA = 0;
            scope.registerFactory<A>(QStringLiteral("A"), [&](core::AppScope &) {
                ++builtA;
                return std::make_unique<A>();
            });
            // Asking for B asks the scope for A from inside B's factory, so A is finished first
            // and is recorded ahead of B.
            scope.registerFactory<B>(
                QStringLiteral("B"), [](core::AppScope &s) { return std::make_unique<B>(&s.get<A>()); });
            scope.registerFactory<C>(QStringLiteral("C"), [](core::AppScope &) { return std::make_unique<C>(); });
            QVERIFY(!scope.isCreated<A>());
            B &b = scope.get<B>();
            // The second request for A returns the object B was given, and builtA staying at 1
            // shows that the factory ran once.
            QCOMPARE(b.a, &scope.get<A>());
            QCOMPARE(builtA, 1);
            // C is registered but has not been asked for, so it is missing from the created names
            // and present in the registered ones.
            QCOMPARE(scope.createdNames(), QStringList({ QStringLiteral("A"), QStringLiteral("B") }));
            QCOMPARE(scope.registeredNames(),
                QStringList({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
            scope.get<C>();
            QVERIFY(destroyed.isEmpty());
        }
        // The scope has ended with the block above. Creation went A, B, C, so destruction goes C,
        // B, A, and no object outlives one it was built from.
        QCOMPARE(destroyed, QStringList({ QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A") }));
    }

    void scopeRefusesUnknownTypesAndCycles()
    {
        struct X
        {
        };
        struct Y
        {
        };
        core::AppScope scope;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, scope.get<X>());
        // This factory asks for the very type it is building. The scope must notice that and
        // throw, where a plain lazy lookup would recurse until the stack ran out.
        scope.registerFactory<Y>(QStringLiteral("Y"), [](core::AppScope &s) {
            s.get<Y>();
            return std::make_unique<Y>();
        });
        QVERIFY_THROWS_EXCEPTION(std::logic_error, scope.get<Y>());
    }

    // Calls are not merged: two notifications give two signals, delivered directly without an
    // event loop.
    void notifierSignals()
    {
        core::ChangeNotifier n;
        QSignalSpy spy(&n, &core::ChangeNotifier::changed);
        n.notifyListeners();
        n.notifyListeners();
        QCOMPARE(spy.count(), 2);
    }

    void consoleLineForms()
    {
        core::ConsoleLog::setSink(&captureLine);
        const core::Logger log { QStringLiteral("ShiftProvider") };
        const struct
        {
            // A plain function pointer is enough because the lambdas capture nothing; each gets
            // the logger as its argument.
            void (*write)(const core::Logger &);
            QString expected;
        } cases[] = {
            { [](const core::Logger &l) { l.success(QStringLiteral("loaded 3")); },
                QStringLiteral("✅ [ShiftProvider] loaded 3") },
            { [](const core::Logger &l) { l.failure(QStringLiteral("x")); }, QStringLiteral("❌ [ShiftProvider] x") },
            { [](const core::Logger &l) { l.warning(QStringLiteral("x")); },
                QStringLiteral("⚠️ [ShiftProvider] x") },
            { [](const core::Logger &l) { l.session(QStringLiteral("x")); }, QStringLiteral("🔐 [ShiftProvider] x") },
            { [](const core::Logger &l) { l.info(QStringLiteral("x")); }, QStringLiteral("ℹ️ [ShiftProvider] x") },
            { [](const core::Logger &l) { l.line(core::mark::disk, QStringLiteral("saved")); },
                QStringLiteral("💾 [ShiftProvider] saved") },
            { [](const core::Logger &l) { l.line(QStringLiteral("no marker")); },
                QStringLiteral("[ShiftProvider] no marker") },
            { [](const core::Logger &l) { l.named(core::mark::phone, QStringLiteral("Loaded from storage")); },
                QStringLiteral("📱 ShiftProvider: Loaded from storage") },
            { [](const core::Logger &l) { l.named(QStringLiteral("Login error: boom")); },
                QStringLiteral("ShiftProvider: Login error: boom") },
            { [](const core::Logger &l) { l.given(core::mark::memo, QStringLiteral(".env not initialized")); },
                QStringLiteral("📝 .env not initialized") },
            { [](const core::Logger &l) { l.given(QStringLiteral("=== API Configuration ===")); },
                QStringLiteral("=== API Configuration ===") },
            { [](const core::Logger &l) { l.detail(core::mark::cross, QStringLiteral("Navigation error")); },
                QStringLiteral("   ❌ Navigation error") },
            { [](const core::Logger &l) { l.detail(QStringLiteral("Stored: A")); }, QStringLiteral("   Stored: A") },
            // An empty message still writes the tag and its space; an empty marker adds no space.
            { [](const core::Logger &l) { l.success(QString()); }, QStringLiteral("✅ [ShiftProvider] ") },
            { [](const core::Logger &l) { l.given(QString(), QStringLiteral("plain")); }, QStringLiteral("plain") },
        };
        for (const auto &c : cases) {
            // init() runs once for the whole test, not once per case, so the list is emptied here
            // to leave a single line to compare.
            g_lines.clear();
            c.write(log);
            QCOMPARE(g_lines, QStringList { c.expected });
        }
    }

    // Lines made as UTF-8 reach a sink one by one, as the other forms do; to stderr they go in one
    // write, and a batch holds every line of its thread until it ends, in order.
    void consoleLinesAndBatches()
    {
        core::ConsoleLog::setSink(&captureLine);
        const core::Logger log { QStringLiteral("StockLocationProduct") };
        // The last entry contains a line break. A sink receives it as one line, whereas on stderr
        // it takes up two.
        const QByteArrayView block[] = { "🐞 DEBUG header:", "   {\"a\":1}", "   name: ก\nข" };
        log.lines(block);
        QCOMPARE(g_lines,
            (QStringList {
                QStringLiteral("🐞 DEBUG header:"), QStringLiteral("   {\"a\":1}"), QStringLiteral("   name: ก\nข") }));

        // With no sink set, lines go to stderr, which is what the rest of this test reads back.
        core::ConsoleLog::setSink(nullptr);
        StderrToFile console;
        {
            const core::ConsoleBatch outer;
            log.success(QStringLiteral("first"));
            {
                const core::ConsoleBatch inner;
                log.lines(block);
            }
            log.detail(QStringLiteral("last"));
            // The inner batch has already ended here, and still nothing is written: only the end
            // of the outermost batch releases the held lines.
            QCOMPARE(console.written(), QByteArray());
        }
        QCOMPARE(console.written(),
            QByteArray("✅ [StockLocationProduct] first\n🐞 DEBUG header:\n   {\"a\":1}\n   name: ก\nข\n   last\n"));

        // A long batch writes as it goes, whole lines only.
        {
            const core::ConsoleBatch batch;
            // These lines come to about 369,000 bytes (71 to 74 each), enough to make the batch
            // write before it ends.
            for (int i = 0; i < 5000; ++i)
                log.detail(QStringLiteral("line %1 ").arg(i) + QString(20, u'ค'));
            const QByteArray early = console.written();
            // The file still holds the 88 bytes of the first batch, so a size above 100 shows that
            // the long batch has written something while open.
            QVERIFY(early.size() > 100);
            QVERIFY(early.endsWith('\n'));
        }
        const QList<QByteArray> lines = console.written().split('\n');
        // Six lines of the first batch (one holds a line break), then the long one's, then nothing.
        QCOMPARE(lines.size(), 6 + 5000 + 1);
        // The last long line sits at exactly this index, so none was lost or doubled around the
        // early writes.
        QCOMPARE(lines.at(6 + 4999), QByteArray("   line 4999 ") + QString(20, u'ค').toUtf8());
    }

    // The compact text of a value parses back to the same value; its escapes and numbers are
    // those of JSON, large integers exact.
    void compactJsonText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("text");
        const QByteArray escapes("[\"a\\\"b\\\\c\\n\\t\\u0001/\"]");
        QTest::newRow("escapes") << escapes << escapes;
        QTest::newRow("thai and emoji") << QByteArray("[\"น้ำ 🐞\"]") << QByteArray("[\"น้ำ 🐞\"]");
        // A surrogate without its partner has no UTF-8 form and becomes U+FFFD, the bytes EF BF
        // BD. The literal is split because the "b" would otherwise be read as another hex digit of
        // the \xbd escape.
        QTest::newRow("lone surrogate") << QByteArray("[\"a\\ud800b\"]")
                                        << QByteArray("[\"a\xef\xbf\xbd"
                                                      "b\"]");
        // 9007199254740993 is 2^53 + 1, which a double cannot hold; it comes out unchanged only if
        // it is carried as an integer all the way.
        QTest::newRow("numbers") << QByteArray("[12, -0.25, 1e21, 2.0, 0.1, 9007199254740993, -3]")
                                 << QByteArray("[12,-0.25,1e+21,2,0.1,9007199254740993,-3]");
        // QJsonObject keeps its keys sorted, so "a" is written before "b" whatever the order in
        // the input, while arrays keep theirs.
        QTest::newRow("nested in order") << QByteArray(R"({"b": [true, null, {}], "a": {"x": false}})")
                                         << QByteArray(R"({"a":{"x":false},"b":[true,null,{}]})");
    }
    void compactJsonText()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, text);
        const QJsonDocument document = QJsonDocument::fromJson(json);
        const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        // Text already in the buffer shows that appendValue adds to it and does not replace it.
        // Its length is the 7 that sliced() skips below.
        QByteArray out("prefix ");
        core::jsontext::appendValue(out, value);
        QCOMPARE(out, "prefix " + text);
        // The lone surrogate was replaced on the way out, so that row cannot parse back to the
        // value it started from.
        if (!json.contains("\\ud800")) {
            const QJsonDocument back = QJsonDocument::fromJson(out.sliced(7));
            QCOMPARE(back.isArray() ? QJsonValue(back.array()) : QJsonValue(back.object()), value);
        }
    }

    void detachedTaskLogsItsFailure()
    {
        core::ConsoleLog::setSink(&captureLine);
        core::runDetached(failingLater(), QStringLiteral("Worker"));
        // The task fails about 5 ms later. QTRY_COMPARE keeps the event loop running until then,
        // which lets the timer resume the coroutine. The exception's text becomes the message and
        // the name given to runDetached becomes the tag.
        QTRY_COMPARE(g_lines.size(), 1);
        QCOMPARE(g_lines.first(), QStringLiteral("❌ [Worker] boom"));
    }

    void testClockDrivesNow()
    {
        const QDateTime start(QDate(2026, 12, 15), QTime(9, 0));
        {
            // While this object lives, Clock::now() stands at its time and moves when told to:
            // 3600 seconds take 9:00 to 10:00.
            core::TestClock clock(start);
            QCOMPARE(core::Clock::now(), start);
            clock.advanceSecs(3600);
            QCOMPARE(core::Clock::now(), start.addSecs(3600));
        }
        // With the test clock gone, now() follows the system again. The 5 seconds allow for a slow
        // run between the two readings.
        QVERIFY(qAbs(core::Clock::now().secsTo(QDateTime::currentDateTime())) < 5);
    }
};

// Supplies main() with a QCoreApplication, whose event loop the timer in failingLater needs, and
// does so without a display.
QTEST_GUILESS_MAIN(TstCore)
#include "tst_core.moc"
