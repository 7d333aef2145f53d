// The Telegram sender: the shop setting decides whether a request is made at all, the Bot API's
// answers decide the outcome, the token never reaches a console line, and a silent service ends
// in false after the time-out. Real requests go to the stand-in Bot API or a scripted server.
#include "../auth/auth_test_support.h"
#include "scripted_http_server.h"
#include "services/settings/telegram_service.h"
#include "standin_server.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using authtest::DeviceWorld;
using authtest::run;

namespace {

// consoleShowsToken() looks for a piece of this literal, so change both together, or the leak
// checks pass without testing anything.
const QString kToken = u"123456789:AAHsecretPartOfTheBotToken_xyz-987"_s;

// Both keys are written even when an argument is empty, which is how the "empty chat" row gets a
// well-formed setting with a blank chat id.
QString config(const QString &token, const QString &chatId)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject { { u"token"_s, token }, { u"chat_id"_s, chatId } }).toJson(QJsonDocument::Compact));
}

bool consoleShowsToken()
{
    // Searching for a fragment from after the colon also catches a line that prints the token only
    // in part, as long as this piece is in it.
    return apitest::countLinesContaining(u"AAHsecretPartOfTheBotToken"_s) > 0;
}

bool hasLineStartingWith(const QString &prefix)
{
    for (const QString &line : std::as_const(apitest::capturedLines())) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

// Each test gets a fresh world and server from init(), with the service pointed at that server.
// Tests that need scripted answers call setForTests() again with their own server before sending.
class TestTelegram final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY(m_shop->start());
        TelegramService::setForTests(m_shop->baseUrl().toString());
    }
    void cleanup()
    {
        // The service is pointed away first, so it never keeps the address of a server that is
        // already gone. The rest is released in the reverse order of init().
        TelegramService::setForTests(QString());
        m_shop.reset();
        m_world.reset();
    }

    void escapesMarkup()
    {
        // The ampersand must not be escaped after the angle brackets, or "&lt;" would turn into
        // "&amp;lt;". Double quotes stay as they are, as the next check shows.
        QCOMPARE(TelegramService::escapeHtml(u"<b>ชา & กาแฟ</b>"_s), u"&lt;b&gt;ชา &amp; กาแฟ&lt;/b&gt;"_s);
        QCOMPARE(TelegramService::escapeHtml(u"น้ำ \"ดี\""_s), u"น้ำ \"ดี\""_s);
    }

    void sendsToTheConfiguredChat()
    {
        QVERIFY(*run(TelegramService::sendMessageWithConfig(u"สินค้า <b>x</b>"_s, config(kToken, u"-100"_s))).value);
        QCOMPARE(m_shop->telegram().messages().size(), 1);
        const standin::TelegramMessage &sent = m_shop->telegram().messages().first();
        QCOMPARE(sent.token, kToken);
        QCOMPARE(sent.chatId, u"-100"_s);
        // The tags arrive unchanged: sending does not escape, so callers must pass user text
        // through escapeHtml() themselves.
        QCOMPARE(sent.text, u"สินค้า <b>x</b>"_s);
        QCOMPARE(sent.parseMode, u"HTML"_s);
        QVERIFY(apitest::hasLine(u"✅ ส่งข้อความ Telegram สำเร็จ"_s));
        QVERIFY(!consoleShowsToken());
    }

    void refusesWithoutRequest_data()
    {
        QTest::addColumn<std::optional<QString>>("setting");
        QTest::addColumn<QString>("line");
        const QString missing = u"⚠️ [TelegramService] Telegram config ไม่พบใน shop settings"_s;
        const QString invalid
            = u"⚠️ [TelegramService] Telegram config ยังเป็นค่า default หรือไม่ถูกต้อง"_s;
        QTest::newRow("no setting") << std::optional<QString>() << missing;
        // This optional is engaged and holds an empty string, unlike the disengaged one above;
        // both must be reported as missing, not invalid.
        QTest::newRow("empty setting") << std::optional<QString>(QString()) << missing;
        QTest::newRow("token without colon") << std::optional(config(u"abc"_s, u"1"_s)) << invalid;
        QTest::newRow("empty chat") << std::optional(config(kToken, QString())) << invalid;
        QTest::newRow("token placeholder") << std::optional(config(u"1:YOUR_BOT_TOKEN"_s, u"1"_s)) << invalid;
        QTest::newRow("chat placeholder") << std::optional(config(kToken, u"YOUR_CHAT_ID"_s)) << invalid;
        QTest::newRow("not json") << std::optional(u"{token"_s) << invalid;
        // The token has its colon, but it becomes part of the request path
        // "/bot<token>/sendMessage", where slashes and ".." would lead to another endpoint.
        QTest::newRow("token reshaping the path") << std::optional(config(u"1:a/../../x"_s, u"1"_s)) << invalid;
    }
    void refusesWithoutRequest()
    {
        QFETCH(std::optional<QString>, setting);
        QFETCH(QString, line);
        QVERIFY(!*run(TelegramService::sendMessageWithConfig(u"x"_s, setting)).value);
        QVERIFY(m_shop->telegram().messages().isEmpty());
        QVERIFY2(apitest::hasLine(line), qPrintable(apitest::capturedLines().join(u'\n')));
    }

    // Two failure lines are told apart: a JSON answer that does not confirm success gives the
    // first, while an unparsable body or a 401 gives the "Error sending" one.
    void answersDecideTheOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("linePrefix");
        QTest::newRow("ok") << 200 << QByteArray(R"({"ok":true})") << true << u"✅ ส่งข้อความ"_s;
        QTest::newRow("ok false") << 200 << QByteArray(R"({"ok":false})") << false
                                  << u"❌ ส่งข้อความ Telegram ไม่สำเร็จ: "_s;
        QTest::newRow("ok missing") << 200 << QByteArray(R"({})") << false << u"❌ ส่งข้อความ Telegram ไม่สำเร็จ: "_s;
        // A body with "ok":true is not enough: the status must be 200 as well.
        QTest::newRow("201 ok") << 201 << QByteArray(R"({"ok":true})") << false << u"❌ ส่งข้อความ Telegram ไม่สำเร็จ: "_s;
        QTest::newRow("not json") << 200 << QByteArray("ok") << false << u"❌ Error sending Telegram message: "_s;
        QTest::newRow("401") << 401 << QByteArray(R"({"ok":false})") << false
                             << u"❌ Error sending Telegram message: "_s;
    }
    void answersDecideTheOutcome()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, sent);
        QFETCH(QString, linePrefix);
        testsupport::ScriptedHttpServer bot;
        // The content type follows the body's first character: the "not json" row's "ok" is served
        // as plain text, the other rows as JSON.
        bot.respond("POST", u"/bot"_s + kToken + u"/sendMessage"_s,
            testsupport::ScriptedResponse::raw(status, body,
                body.startsWith('{') ? QByteArrayLiteral("application/json") : QByteArrayLiteral("text/plain")));
        TelegramService::setForTests(bot.baseUrl().toString());
        QCOMPARE(*run(TelegramService::sendMessageWithConfig(u"x"_s, config(kToken, u"5"_s))).value, sent);
        // Exactly one request also means that a failed answer, such as the 401, is not retried.
        QCOMPARE(bot.requestCount(), 1);
        const QJsonObject posted = QJsonDocument::fromJson(bot.lastRequest().body).object();
        QCOMPARE(posted.value(u"chat_id"_s).toString(), u"5"_s);
        QCOMPARE(posted.value(u"parse_mode"_s).toString(), u"HTML"_s);
        QVERIFY2(hasLineStartingWith(linePrefix), qPrintable(apitest::capturedLines().join(u'\n')));
        // Matters most for the 401 row: Qt's network error text quotes the request URL, and the
        // token is in its path.
        QVERIFY(!consoleShowsToken());
    }

    void silentServiceEndsInFalse()
    {
        testsupport::ScriptedHttpServer bot;
        // No route is registered, so the fallback takes the request and leaves it unanswered.
        bot.setFallback(testsupport::ScriptedResponse::hang());
        // The 300 ms limit keeps the wait for the time-out short.
        TelegramService::setForTests(bot.baseUrl().toString(), std::chrono::milliseconds(300));
        QVERIFY(!*run(TelegramService::sendMessageWithConfig(u"x"_s, config(kToken, u"5"_s))).value);
        QVERIFY(hasLineStartingWith(u"❌ Error sending Telegram message: "_s));
        QVERIFY(!consoleShowsToken());
    }

    void unreachableServiceEndsInFalse()
    {
        // Nothing normally listens on port 1, so the connection itself fails and there is no HTTP
        // status to judge.
        TelegramService::setForTests(u"http://127.0.0.1:1"_s);
        QVERIFY(!*run(TelegramService::sendMessageWithConfig(u"x"_s, config(kToken, u"5"_s))).value);
        QVERIFY(!consoleShowsToken());
    }

private:
    std::unique_ptr<DeviceWorld> m_world;
    std::unique_ptr<standin::StandinServer> m_shop;
};

// Network replies need an event loop but no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestTelegram)
#include "tst_telegram.moc"
