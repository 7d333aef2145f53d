// The mapping of failures to user messages and typed exceptions: error statuses as the scripted
// server answers them, every failure kind, failures that are not the client's, and refused
// deletes.
#include "api_test_support.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/json_reader.h"
#include "scripted_http_server.h"
#include "services/api/api_exceptions.h"
#include "services/storage/secure_store.h"
#include "services/storage/store_error.h"
#include "temp_data_folder.h"
#include "utils/translation_provider.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>
#include <new>
#include <stdexcept>

using namespace apitest;
using testsupport::ScriptedHttpServer;
using testsupport::ScriptedResponse;
using Kind = ApiFailure::Kind;

namespace {

// Handed to handleError as the name of the action that failed. Every expected log line is built
// from it, while none of the expected user texts holds it: the operation is for the log, not for
// the person.
const QString kOperation = QStringLiteral("ลบผู้ใช้ ID 5");
// Head and tail that handleError puts around a text it doesn't recognise as fit for the user. The
// text "unknown failure", for one, comes out as head, "unknown failure", tail, with the detail on
// a line of its own.
const QString kUnexpectedHead = QStringLiteral("เกิดข้อผิดพลาดที่ไม่คาดคิด\nรายละเอียด: ");
const QString kUnexpectedTail = QStringLiteral("\nกรุณาติดต่อผู้ดูแลระบบหากปัญหายังคงเกิดขึ้น");
// Second log line after an authentication failure. It is compared whole, so the three leading
// spaces count.
const QString kInfoLine = QStringLiteral("   ℹ️ Token expired handler will redirect to login - silently failing");

// What handleError did with one failure.
struct Mapped
{
    // Starts as Other, which no row of the tables expects, so a result that was never set cannot
    // pass for a right one.
    enum class Result { Returned, AppError, Validation, SmartDelete, Other } result = Result::Other;
    QString text;
};

// Turns the three ways handleError can end (a normal return, a typed exception, something else)
// into a value that a data row can be compared with. C++ takes the first handler that fits, so the
// narrow types stand before AppError; a new type belongs above any base class it has.
Mapped mapFailure(const BaseApiService &service, const std::exception_ptr &failure)
{
    Mapped mapped;
    try {
        // Reached without a throw only when the failure was swallowed, as for a 401. The text then
        // stays empty, which is why the Returned rows expect QString().
        service.handleError(failure, kOperation);
        mapped.result = Mapped::Result::Returned;
    } catch (const ValidationException &e) {
        mapped = { Mapped::Result::Validation, e.message() };
    } catch (const SmartDeleteException &e) {
        mapped = { Mapped::Result::SmartDelete, e.message() };
    } catch (const AppError &e) {
        mapped = { Mapped::Result::AppError, e.message() };
    } catch (...) {
        // The text is left empty here, and the caller's comparison of the result reports the
        // surprise.
        mapped.result = Mapped::Result::Other;
    }
    return mapped;
}

// JSON written with single quotes, for readable tables.
QByteArray js(const char *text)
{
    // Replaces every single quote, with no way to escape one, so an apostrophe inside a value
    // would break the JSON. {'error':'e'} becomes {"error":"e"}.
    return QByteArray(text).replace('\'', '"');
}

ApiRequestInfo requestTo(const QString &base)
{
    return ApiRequestInfo { QStringLiteral("GET"), QStringLiteral("/users"), base,
        QUrl(base + QStringLiteral("/users")), {} };
}

} // namespace

// Lets the two types be columns of the data tables and be read back with QFETCH. The macro has to
// stand at global scope, outside the unnamed namespace, and ahead of the first use.
Q_DECLARE_METATYPE(Mapped::Result)
Q_DECLARE_METATYPE(std::exception_ptr)

class TstApiFailureMapping final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and again before every data row, so each row
    // gets its own folder, server and empty log, and a scripted answer never reaches the next row.
    void init()
    {
        m_data = std::make_unique<testsupport::TempDataFolder>();
        m_server = std::make_unique<ScriptedHttpServer>();
        ApiConfig::resetForTests();
        // The server has to exist by now, since its address goes into the base. With "/api" added,
        // a service call to "/users" arrives as "/api/users", the path the tests script.
        LocalModeConfig::setLocalMode(m_server->baseUrl().toString() + QStringLiteral("/api"), QStringLiteral("test"));
        capturedLines().clear();
        // Set last, after the old lines are cleared, so that nothing the set-up writes is counted
        // as a line of the test.
        core::ConsoleLog::setSink(&captureLine);
    }

    // Undoes init after every row, also after a failed one. The sink goes first, so the teardown
    // is not captured, and the server goes before the folder, the reverse of how they were made.
    void cleanup()
    {
        core::ConsoleLog::setSink(nullptr);
        LocalModeConfig::resetForTests();
        m_server.reset();
        m_data.reset();
    }

    // --- Error statuses, over HTTP -----------------------------------------------------------------

    void errorStatus_data()
    {
        // Each row scripts one answer and names what handleError must make of it. Values are
        // streamed in the order of the columns and must have exactly their types, hence QString()
        // and QByteArray() for the empty ones.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<Mapped::Result>("result");
        QTest::addColumn<QString>("text");

        const QByteArray json("application/json");
        // A 401 is not shown to the user at all: handleError returns, and the server's words end
        // up only in the log line that errorStatus checks.
        QTest::newRow("401 with error text")
            << 401 << js("{'error':'Token หมดอายุ'}") << json << Mapped::Result::Returned << QString();
        // With no body the log has no server words to give and ends with "Authentication required"
        // instead.
        QTest::newRow("401 without body") << 401 << QByteArray() << json << Mapped::Result::Returned << QString();
        // A ValidationException takes both the VALIDATION_ERROR code and an "errors" object. The
        // next rows each lack one of the two and come out as a plain AppError.
        QTest::newRow("400 validation with errors")
            << 400 << js("{'error_code':'VALIDATION_ERROR','error':'ข้อมูลไม่ถูกต้อง','errors':{'name':'ต้องระบุ'}}") << json
            << Mapped::Result::Validation << QStringLiteral("ValidationException: ข้อมูลไม่ถูกต้อง");
        // This row and the two after it walk down the choice of words: "message" first, so ชื่อซ้ำ
        // beats dup, then "error", then the general request to try again.
        QTest::newRow("400 validation without errors: message")
            << 400 << js("{'error_code':'VALIDATION_ERROR','message':'ชื่อซ้ำ','error':'dup'}") << json
            << Mapped::Result::AppError << QStringLiteral("ชื่อซ้ำ");
        QTest::newRow("400 validation without errors: error")
            << 400 << js("{'error_code':'VALIDATION_ERROR','error':'dup'}") << json << Mapped::Result::AppError
            << QStringLiteral("dup");
        QTest::newRow("400 validation without errors: neither")
            << 400 << js("{'error_code':'VALIDATION_ERROR'}") << json << Mapped::Result::AppError
            << QStringLiteral("เกิดข้อผิดพลาด กรุณาลองใหม่");
        // Field errors under another code do not make a validation failure; the "error" text is
        // shown and the fields are left out.
        QTest::newRow("400 other code with errors")
            << 400 << js("{'error_code':'BAD','errors':{'a':'b'},'error':'bad input'}") << json
            << Mapped::Result::AppError << QStringLiteral("bad input");
        QTest::newRow("404 message") << 404 << js("{'message':'ไม่พบสินค้า','error':'NOT_FOUND'}") << json
                                     << Mapped::Result::AppError << QStringLiteral("ไม่พบสินค้า");
        QTest::newRow("403 error only") << 403 << js("{'error':'ไม่มีสิทธิ์'}") << json << Mapped::Result::AppError
                                        << QStringLiteral("ไม่มีสิทธิ์");
        // A null "message" counts as none, so the search goes on to "error" and does not stop at
        // an empty text.
        QTest::newRow("422 null message falls to error")
            << 422 << js("{'message':null,'error':'e'}") << json << Mapped::Result::AppError << QStringLiteral("e");
        // An object without words gets the general text with no status in it. The rows below,
        // whose bodies are no JSON object, get a text that names the status, such as (500).
        QTest::newRow("503 empty object")
            << 503 << QByteArray("{}") << json << Mapped::Result::AppError << QStringLiteral("เกิดข้อผิดพลาด กรุณาลองใหม่");
        QTest::newRow("500 text body") << 500 << QByteArray("Internal Server Error") << QByteArray("text/plain")
                                       << Mapped::Result::AppError << QStringLiteral("เกิดข้อผิดพลาดจากเซิร์ฟเวอร์ (500)");
        QTest::newRow("502 html page") << 502 << QByteArray("<html><body>Bad gateway</body></html>")
                                       << QByteArray("text/html") << Mapped::Result::AppError
                                       << QStringLiteral("เกิดข้อผิดพลาดจากเซิร์ฟเวอร์ (502)");
        // Valid JSON, but not an object, so there is nowhere to look for words and it is treated
        // like plain text.
        QTest::newRow("500 json list") << 500 << QByteArray("[1,2]") << json << Mapped::Result::AppError
                                       << QStringLiteral("เกิดข้อผิดพลาดจากเซิร์ฟเวอร์ (500)");
        // The body is cut off after the colon. It is announced as JSON yet doesn't parse, and must
        // still end as a server error with its status.
        QTest::newRow("500 malformed json") << 500 << js("{'message':") << json << Mapped::Result::AppError
                                            << QStringLiteral("เกิดข้อผิดพลาดจากเซิร์ฟเวอร์ (500)");
    }

    void errorStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(Mapped::Result, result);
        QFETCH(QString, text);

        // The answer is sent raw, with the row's own content type, so that broken and non-JSON
        // bodies reach the client just as written.
        m_server->respond("GET", "/api/users", ScriptedResponse::raw(status, body, contentType));
        ProbeService service;
        const Outcome out = run(service.get(QStringLiteral("/users")));
        // Guards the mapping below: each status in the table, even one with an unreadable body,
        // has to arrive as a failure and not as a response.
        QVERIFY(out.failure);
        // Drops what creating the service and sending the request wrote. The line counts below
        // then speak of handleError alone.
        capturedLines().clear();
        const Mapped mapped = mapFailure(service, out.failure);
        QCOMPARE(mapped.result, result);
        QCOMPARE(mapped.text, text);
        // A 401 writes exactly two lines: the reason with the lock sign, then the fixed note. Only
        // the start and the end of the first are compared, not what may stand between them.
        if (status == 401) {
            QCOMPARE(capturedLines().size(), 2);
            QVERIFY(capturedLines().at(0).startsWith(
                QStringLiteral("🔐 [ProbeService] 401 Unauthorized in ") + kOperation + QStringLiteral(": ")));
            // Covers the two 401 rows as they are, one without a body and one with this text. A
            // further 401 row with other words needs this choice widened.
            QVERIFY(capturedLines().at(0).endsWith(
                body.isEmpty() ? QStringLiteral("Authentication required") : QStringLiteral("Token หมดอายุ")));
            QCOMPARE(capturedLines().at(1), kInfoLine);
        } else if (result == Mapped::Result::AppError) {
            // For the 404 row the head ends in "404 - ". What follows the dash is left unchecked,
            // and rows that end in a ValidationException have no check of their log at all.
            const QString head = QStringLiteral("❌ [ProbeService] HTTP error in ") + kOperation + QStringLiteral(": ")
                + QString::number(status) + QStringLiteral(" - ");
            QCOMPARE(capturedLines().size(), 1);
            // A failed startsWith would only say false, so the actual line is given as the
            // message.
            QVERIFY2(capturedLines().at(0).startsWith(head), qPrintable(capturedLines().at(0)));
        }
    }

    void validation_fieldErrors()
    {
        // One field for each shape a server might send: a list of texts, a single text and a
        // number. There is no "error" entry, which brings out the default message. A slip in this
        // JSON would not parse, and object() would then give an empty object.
        const QJsonObject body = QJsonDocument::fromJson(js("{'error_code':'VALIDATION_ERROR','errors':{"
                                                            "'name':['สั้นเกินไป','มีอยู่แล้ว'],"
                                                            "'price':'ต้องเป็นตัวเลข','count':3}}"))
                                     .object();
        m_server->respondJson("POST", "/api/products", 400, body);
        ProbeService service;
        // What is posted doesn't matter, as the scripted server answers by method and path.
        const Outcome out = run(service.post(QStringLiteral("/products"), QJsonObject {}));
        try {
            service.handleError(out.failure, kOperation);
            // Reached when handleError returns. QFAIL leaves the test by a return, not a throw, so
            // the handler below doesn't see it. An exception of another type is not caught here
            // either and leaves the method.
            QFAIL("no ValidationException");
        } catch (const ValidationException &e) {
            // errorMessage() is the bare text, here the default for a body without words, while
            // message() carries the type name in front of it.
            QCOMPARE(e.errorMessage(), QStringLiteral("Validation failed"));
            QCOMPARE(e.message(), QStringLiteral("ValidationException: Validation failed"));
            // Two fields out of three: the list keeps its order, the single text becomes a list of
            // one, and "count" is dropped because 3 is no text.
            QCOMPARE(e.fieldErrors().size(), 2);
            QCOMPARE(e.fieldErrors().value(QStringLiteral("name")),
                (QStringList { QStringLiteral("สั้นเกินไป"), QStringLiteral("มีอยู่แล้ว") }));
            QCOMPARE(e.fieldErrors().value(QStringLiteral("price")), QStringList { QStringLiteral("ต้องเป็นตัวเลข") });
            QVERIFY(!e.fieldErrors().contains(QStringLiteral("count")));
        }
    }

    // --- Every failure kind ------------------------------------------------------------------------

    void kinds_data()
    {
        // The "line" column leaves out the "❌ [ProbeService] " that every one of these lines
        // starts with; kinds() puts it in front before comparing.
        QTest::addColumn<ApiFailure::Kind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");

        // Shared by the three time-out kinds. Which of them it was shows neither in the text nor
        // in the log line.
        const QString timeout = QStringLiteral("การเชื่อมต่อหมดเวลา กรุณาลองใหม่");
        const QString unknown = QStringLiteral("เกิดข้อผิดพลาดที่ไม่ทราบสาเหตุ กรุณาลองใหม่");
        const QString base = QStringLiteral("http://10.0.0.5:8080/api");
        // Ends in a line break so that the detail can follow on its own line. Without a detail the
        // text stops at that break, which the comparison includes.
        const QString connection = QStringLiteral("ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้\nเซิร์ฟเวอร์: ") + base
            + QStringLiteral("\nกรุณาตรวจสอบ:\n• การเชื่อมต่ออินเทอร์เน็ตของคุณ\n• ว่าเซิร์ฟเวอร์ทำงานอยู่และเข้าถึงได้\n");

        QTest::newRow("connection time-out")
            << Kind::ConnectionTimeout << QStringLiteral("slow")
            << QStringLiteral("Timeout error in ") + kOperation + QStringLiteral(": slow") << timeout;
        QTest::newRow("send time-out") << Kind::SendTimeout << QStringLiteral("slow")
                                       << QStringLiteral("Timeout error in ") + kOperation + QStringLiteral(": slow")
                                       << timeout;
        QTest::newRow("receive time-out")
            << Kind::ReceiveTimeout << QStringLiteral("slow")
            << QStringLiteral("Timeout error in ") + kOperation + QStringLiteral(": slow") << timeout;
        // handleError has no words of its own for a certificate and takes the unknown text.
        // describeFailure does name the certificate, as failureTexts_data shows.
        QTest::newRow("bad certificate") << Kind::BadCertificate << QStringLiteral("self-signed")
                                         << QStringLiteral("Unknown error in ") + kOperation
                + QStringLiteral(": self-signed")
                                         << unknown;
        // The one kind whose log line has no colon and no message after the operation.
        QTest::newRow("cancelled") << Kind::Cancel << QString() << QStringLiteral("Request cancelled in ") + kOperation
                                   << QStringLiteral("การดำเนินการถูกยกเลิก");
        QTest::newRow("connection error with detail")
            << Kind::ConnectionError << QStringLiteral("Connection refused")
            << QStringLiteral("Connection error in ") + kOperation + QStringLiteral(": Connection refused")
            << connection + QStringLiteral("รายละเอียด: Connection refused");
        // An empty message drops the whole detail line from the user text, label included, but the
        // log line keeps its ": " with nothing behind it.
        QTest::newRow("connection error without detail")
            << Kind::ConnectionError << QString()
            << QStringLiteral("Connection error in ") + kOperation + QStringLiteral(": ") << connection;
        QTest::newRow("unknown") << Kind::Unknown << QStringLiteral("?")
                                 << QStringLiteral("Unknown error in ") + kOperation + QStringLiteral(": ?") << unknown;
    }

    void kinds()
    {
        QFETCH(ApiFailure::Kind, kind);
        QFETCH(QString, message);
        QFETCH(QString, line);
        QFETCH(QString, text);
        ProbeService service;
        capturedLines().clear(); // the configuration banner of the first service
        // Built by hand with no traffic, since kinds such as a send time-out or a bad certificate
        // are hard to bring about with a real server. The base has to match the one the expected
        // connection text was made from.
        const ApiFailure failure(kind, message, requestTo(QStringLiteral("http://10.0.0.5:8080/api")));
        const Mapped mapped = mapFailure(service, std::make_exception_ptr(failure));
        QCOMPARE(mapped.result, Mapped::Result::AppError);
        QCOMPARE(mapped.text, text);
        // Compares the whole list, so a second log line would fail the row as much as a wrong one.
        QCOMPARE(capturedLines(), QStringList { QStringLiteral("❌ [ProbeService] ") + line });
    }

    void connectionRefused_namesTheServer()
    {
        // Finds a port where nobody listens: port 0 lets the system pick a free one, and closing
        // the socket again makes a connection to it be refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const QString base
            = QStringLiteral("http://127.0.0.1:") + QString::number(probe.serverPort()) + QStringLiteral("/api");
        // Closed only after the port was read, because serverPort() gives 0 once the server no
        // longer listens.
        probe.close();
        // Replaces the base that init set, and does so before the service is made and asked.
        LocalModeConfig::setLocalMode(base, QStringLiteral("test"));
        ProbeService service;
        const Outcome out = run(service.get(QStringLiteral("/users")));
        const Mapped mapped = mapFailure(service, out.failure);
        QCOMPARE(mapped.result, Mapped::Result::AppError);
        // The break after the base makes sure that the full base is named and nothing is hung onto
        // it, such as the path of the request.
        QVERIFY2(mapped.text.startsWith(QStringLiteral("ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้\nเซิร์ฟเวอร์: ") + base + u'\n'),
            qPrintable(mapped.text));
        // Only the label is checked. The words behind it come with the failure and are not fixed
        // by this test.
        QVERIFY(mapped.text.contains(QStringLiteral("\nรายละเอียด: ")));
    }

    // --- Failures that are not the client's ----------------------------------------------------------

    void otherFailures_data()
    {
        // Names the C++ type that otherFailures builds, with "what" as its text. A name it doesn't
        // know gives the int 42, so a misspelt kind would quietly test something else.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("what");
        QTest::addColumn<Mapped::Result>("result");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");

        const auto wrapped = [](const QString &t) -> QString { return kUnexpectedHead + t + kUnexpectedTail; };
        // Start of the log line for failures that reach the user, whether their text is wrapped or
        // passed on as it is. Authentication failures have a start of their own below.
        const QString unexpected
            = QStringLiteral("❌ [ProbeService] Unexpected error in ") + kOperation + QStringLiteral(": ");
        const QString authLine
            = QStringLiteral("🔐 [ProbeService] Authentication error in ") + kOperation + QStringLiteral(": ");

        // Found by its words and not by its type: a std::runtime_error here and an AppError in the
        // next row are both swallowed like a 401. The "Exception: " in front does no harm.
        QTest::newRow("authentication required")
            << QStringLiteral("runtime") << QStringLiteral("Exception: Authentication required")
            << Mapped::Result::Returned << QString() << authLine + QStringLiteral("Exception: Authentication required");
        QTest::newRow("invalid token") << QStringLiteral("app") << QStringLiteral("Invalid or expired token")
                                       << Mapped::Result::Returned << QString()
                                       << authLine + QStringLiteral("Invalid or expired token");
        // Texts with these words go to the user unwrapped, though the log still calls the failure
        // unexpected. Both spellings are covered, the sentence and the code.
        QTest::newRow("shop not found passes")
            << QStringLiteral("runtime") << QStringLiteral("Shop not found: x") << Mapped::Result::AppError
            << QStringLiteral("Shop not found: x") << unexpected + QStringLiteral("Shop not found: x");
        QTest::newRow("SHOP_NOT_FOUND passes")
            << QStringLiteral("app") << QStringLiteral("code SHOP_NOT_FOUND") << Mapped::Result::AppError
            << QStringLiteral("code SHOP_NOT_FOUND") << unexpected + QStringLiteral("code SHOP_NOT_FOUND");
        // Texts that are already written for the user must not be wrapped a second time. The first
        // and third are openings that more text may follow, as the "x" shows.
        for (const QString &known :
            { QStringLiteral("ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้"), QStringLiteral("การเชื่อมต่อหมดเวลา กรุณาลองใหม่"),
                QStringLiteral("เกิดข้อผิดพลาด: x"), QStringLiteral("การดำเนินการถูกยกเลิก") }) {
            QTest::addRow("user message passes: %s", qPrintable(known))
                << QStringLiteral("app") << known << Mapped::Result::AppError << known << unexpected + known;
        }
        QTest::newRow("missing data is wrapped")
            << QStringLiteral("json") << QStringLiteral("Missing data section in response") << Mapped::Result::AppError
            << wrapped(QStringLiteral("Missing data section in response"))
            << unexpected + QStringLiteral("Missing data section in response");
        // Being a ShopNotFoundException is not enough to pass: this Thai text is wrapped, while
        // the English "Shop not found" above goes through from a plain runtime_error.
        QTest::newRow("shop not found in Thai is wrapped")
            << QStringLiteral("shop") << QStringLiteral("ไม่พบร้านค้า \"abc\" ในระบบ") << Mapped::Result::AppError
            << wrapped(QStringLiteral("ไม่พบร้านค้า \"abc\" ในระบบ"))
            << unexpected + QStringLiteral("ไม่พบร้านค้า \"abc\" ในระบบ");
        // A ValidationException handed to handleError does not come out as one. It turns into an
        // AppError whose wrapped text holds the type's prefix, unlike a SmartDeleteException,
        // which is passed on unchanged.
        QTest::newRow("validation thrown again is wrapped")
            << QStringLiteral("validation") << QStringLiteral("ผิด") << Mapped::Result::AppError
            << wrapped(QStringLiteral("ValidationException: ผิด"))
            << unexpected + QStringLiteral("ValidationException: ผิด");
        // An int has no text to read, so "unknown failure" takes its place in both the log and the
        // wrapped message.
        QTest::newRow("not a std::exception")
            << QStringLiteral("int") << QString() << Mapped::Result::AppError
            << wrapped(QStringLiteral("unknown failure")) << unexpected + QStringLiteral("unknown failure");
    }

    void otherFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, what);
        QFETCH(Mapped::Result, result);
        QFETCH(QString, text);
        QFETCH(QString, line);

        std::exception_ptr failure;
        if (kind == QLatin1String("runtime"))
            failure = std::make_exception_ptr(std::runtime_error(what.toStdString()));
        else if (kind == QLatin1String("app"))
            failure = std::make_exception_ptr(AppError(what));
        else if (kind == QLatin1String("json"))
            failure = std::make_exception_ptr(core::JsonError(what));
        else if (kind == QLatin1String("shop"))
            failure = std::make_exception_ptr(ShopNotFoundException(what));
        else if (kind == QLatin1String("validation"))
            failure = std::make_exception_ptr(ValidationException(what, {}));
        else
            failure = std::make_exception_ptr(42);

        ProbeService service;
        capturedLines().clear();
        const Mapped mapped = mapFailure(service, failure);
        QCOMPARE(mapped.result, result);
        QCOMPARE(mapped.text, text);
        // value(0) gives an empty string when nothing was logged, so the comparison fails in the
        // normal way where at(0) would be out of range. The number of lines is not checked here.
        QCOMPARE(capturedLines().value(0), line);
        // Swallowed failures leave the same second line as a 401 that came over HTTP.
        if (result == Mapped::Result::Returned)
            QCOMPARE(capturedLines().value(1), kInfoLine);
    }

    // --- Refused deletes ---------------------------------------------------------------------------

    void smartDelete_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("text"); // the SmartDeleteException's, or handleError's
        QTest::addColumn<QStringList>("related");

        const QByteArray json("application/json");
        // The text is the server's message, a line break, then the label and the records joined
        // with ", ". The records are also kept as a list of their own.
        QTest::newRow("409 with related records")
            << 409 << js("{'message':'ลบไม่ได้ มีการใช้งานอยู่','related_records':['บิล #1','บิล #2']}") << json << true
            << QStringLiteral("ลบไม่ได้ มีการใช้งานอยู่\nข้อมูลที่เกี่ยวข้อง: บิล #1, บิล #2")
            << QStringList { QStringLiteral("บิล #1"), QStringLiteral("บิล #2") };
        // An empty object is still a refusal; it gets a default text and no label, as there are no
        // records to list.
        QTest::newRow("409 empty object") << 409 << QByteArray("{}") << json << true
                                          << QStringLiteral("Cannot delete: has related data") << QStringList {};
        // A 409 whose body is no JSON object is not turned into a refusal. It stays an ApiFailure,
        // and handleError gives it the text with the status.
        QTest::newRow("409 text body") << 409 << QByteArray("conflict") << QByteArray("text/plain") << false
                                       << QStringLiteral("เกิดข้อผิดพลาดจากเซิร์ฟเวอร์ (409)") << QStringList {};
        QTest::newRow("404 is not a refusal")
            << 404 << js("{'message':'ไม่พบ'}") << json << false << QStringLiteral("ไม่พบ") << QStringList {};
    }

    void smartDelete()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, refused);
        QFETCH(QString, text);
        QFETCH(QStringList, related);

        m_server->respond("DELETE", "/api/users/5", ScriptedResponse::raw(status, body, contentType));
        ProbeService service;
        // handleSmartDelete wraps the delete call and turns a refusal into its typed exception
        // before handleError comes into play. That is why the exception is looked for in the
        // outcome itself.
        const Outcome out = run(BaseApiService::handleSmartDelete(service.del(QStringLiteral("/users/5"))));
        QVERIFY(out.failure);
        if (refused) {
            // An exception_ptr cannot be looked into directly; it has to be thrown again and
            // caught by type.
            try {
                std::rethrow_exception(out.failure);
            } catch (const SmartDeleteException &e) {
                QCOMPARE(e.message(), text);
                QCOMPARE(e.relatedRecords(), related);
            } catch (...) {
                QFAIL("not a SmartDeleteException");
            }
            // handleError passes the refusal on as it is.
            const Mapped mapped = mapFailure(service, out.failure);
            QCOMPARE(mapped.result, Mapped::Result::SmartDelete);
            QCOMPARE(mapped.text, text);
        } else {
            // Checked before the pointer is used on the next line. The status has to survive the
            // wrapper, since handleError words its text by it.
            QVERIFY(out.apiFailure());
            QCOMPARE(out.apiFailure()->statusCode(), status);
            const Mapped mapped = mapFailure(service, out.failure);
            QCOMPARE(mapped.result, Mapped::Result::AppError);
            QCOMPARE(mapped.text, text);
        }
    }

    // The wrapper must leave a successful answer alone, body included.
    void smartDelete_success()
    {
        m_server->respondJson("DELETE", "/api/users/6", 200, QJsonObject { { QStringLiteral("success"), true } });
        ProbeService service;
        const Outcome out = run(BaseApiService::handleSmartDelete(service.del(QStringLiteral("/users/6"))));
        QVERIFY2(out.response, qPrintable(out.failureText()));
        QCOMPARE(out.response->object().value(QStringLiteral("success")).toBool(), true);
    }

    // --- Texts of the typed failures -------------------------------------------------------------

    void typedFailures_texts()
    {
        // The shop name "x" does not appear in the text, which is the same for any name here.
        // what() hands out bytes, so they are read as UTF-8.
        QCOMPARE(
            QString::fromUtf8(InvalidShopNameException(QStringLiteral("x")).what()), QStringLiteral("ชื่อร้านค้าไม่ถูกต้อง"));
        QCOMPARE(ShopNotFoundException(QStringLiteral("ไม่พบร้านค้า \"a\" ในระบบ")).message(),
            QStringLiteral("ไม่พบร้านค้า \"a\" ในระบบ"));
        QCOMPARE(SmartDeleteException(QStringLiteral("m"), {}).message(), QStringLiteral("m"));
        // With no "errors" in the object this still builds a ValidationException. The demand for
        // both parts lies in how handleError chooses, not in this function.
        QCOMPARE(ValidationException::fromApiResponse(QJsonObject { { QStringLiteral("error"), QStringLiteral("e") } })
                     .message(),
            QStringLiteral("ValidationException: e"));
        // Small numbers show the padding: month 5 gives 05, second 5 gives 05 and 7 milliseconds
        // give .007.
        const TokenExpiredEvent event { QStringLiteral("r"), QDateTime(QDate(2024, 5, 1), QTime(10, 0, 5, 7)) };
        QCOMPARE(event.toString(), QStringLiteral("TokenExpiredEvent(reason: r, time: 2024-05-01 10:00:05.007)"));
    }

    // The text a person reads for a caught failure, told inside the catch block and from a kept
    // pointer alike: the program's own messages as they are, everything else by its kind, never a
    // type name or a raw dump; a failure that is no std::exception takes the caller's own words
    // when it gives some.
    void failureTexts_data()
    {
        // A null unknownText means that the caller brings no words of its own; failureTexts then
        // uses the calls without that argument.
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("unknownText");
        QTest::addColumn<QString>("text");
        // Takes the failure by value with its exact type, so make_exception_ptr stores that type
        // and does not cut it down to a base.
        const auto kept = [](auto thrown) { return std::make_exception_ptr(thrown); };
        const ApiRequestInfo request = requestTo(QStringLiteral("http://10.0.0.5:8080/api"));
        // Makes the failure of an answered request without a server. The data is the parsed object
        // when the body is one, and the body as text otherwise. The English message is there to be
        // ignored: no expected text contains it.
        const auto answered = [&](int status, const QByteArray &body) {
            ApiResponse response;
            response.statusCode = status;
            response.rawBody = body;
            const QJsonDocument document = QJsonDocument::fromJson(body);
            response.data = document.isObject() ? QJsonValue(document.object()) : QJsonValue(QString::fromUtf8(body));
            return std::make_exception_ptr(ApiFailure(Kind::BadResponse,
                QStringLiteral("The server answered with status ") + QString::number(status), request, response));
        };
        const auto plain = [&](Kind kind, const QString &message) {
            return std::make_exception_ptr(ApiFailure(kind, message, request));
        };

        QTest::newRow("app error") << kept(AppError(QStringLiteral("ไม่พบสินค้า"))) << QString()
                                   << QStringLiteral("ไม่พบสินค้า");
        // describeFailure doesn't tidy up an AppError's text; even a technical-looking prefix
        // stays.
        QTest::newRow("app error keeps a given Exception: prefix")
            << kept(AppError(QStringLiteral("Exception: Failed to fetch expenses"))) << QString()
            << QStringLiteral("Exception: Failed to fetch expenses");
        // A JsonError speaks of fields and types, so its own words are replaced by a general text
        // about bad data from the server.
        QTest::newRow("json error") << kept(core::JsonError(QStringLiteral("\"id\" is no number"))) << QString()
                                    << QStringLiteral("ข้อมูลที่ได้รับจากเซิร์ฟเวอร์ไม่ถูกต้อง");
        QTest::newRow("other exception, UTF-8")
            << kept(std::runtime_error("ล็อก")) << QString() << QStringLiteral("ล็อก");
        // The what() of the library's own exceptions tells a user nothing and gives way to the
        // general text, whereas the runtime_error above keeps its words.
        QTest::newRow("standard library's own")
            << kept(std::bad_alloc()) << QString() << QStringLiteral("เกิดข้อผิดพลาดที่ไม่คาดคิด กรุณาลองใหม่");
        QTest::newRow("not an exception") << kept(42) << QString() << QStringLiteral("เกิดข้อผิดพลาดที่ไม่คาดคิด กรุณาลองใหม่");
        QTest::newRow("not an exception, own words")
            << kept(42) << QStringLiteral("Unknown error") << QStringLiteral("Unknown error");
        // The caller's words are only for things that are no std::exception. This one has a text,
        // so "x" wins.
        QTest::newRow("own words unused")
            << kept(std::runtime_error("x")) << QStringLiteral("Unknown error") << QStringLiteral("x");

        // Shorter than handleError's text for the same failure: no server address, no list of
        // checks and no detail.
        QTest::newRow("connection refused")
            << plain(Kind::ConnectionError, QStringLiteral("Connection refused")) << QString()
            << QStringLiteral("ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้ กรุณาตรวจสอบการเชื่อมต่อ");
        QTest::newRow("time-out") << plain(Kind::ReceiveTimeout, QStringLiteral("no answer in 30 s")) << QString()
                                  << QStringLiteral("การเชื่อมต่อหมดเวลา กรุณาลองใหม่");
        QTest::newRow("certificate") << plain(Kind::BadCertificate, QStringLiteral("self-signed")) << QString()
                                     << QStringLiteral("ใบรับรองความปลอดภัยของเซิร์ฟเวอร์ไม่ถูกต้อง");
        QTest::newRow("cancelled") << plain(Kind::Cancel, QString()) << QString()
                                   << QStringLiteral("การดำเนินการถูกยกเลิก");
        QTest::newRow("unknown kind, English words dropped")
            << plain(Kind::Unknown, QStringLiteral("the answer is not JSON")) << QString()
            << QStringLiteral("เกิดข้อผิดพลาดที่ไม่คาดคิด กรุณาลองใหม่");
        QTest::newRow("client's refusal in Thai shown as it is") << std::make_exception_ptr(
            ApiFailure::refused(ApiFailure::Refusal::AnswerTooLarge, QStringLiteral("ข้อมูลที่ได้รับใหญ่เกินกำหนด"), request))
                                                                 << QString() << QStringLiteral("ข้อมูลที่ได้รับใหญ่เกินกำหนด");
        // A server error's body is not the failure's text; a refusal's words are.
        QTest::newRow("500 with English words")
            << answered(500, js("{'message':'boom'}")) << QString() << QStringLiteral("เกิดข้อผิดพลาดจากเซิร์ฟเวอร์ (500)");
        QTest::newRow("503 with Thai words") << answered(503, js("{'message':'ปิดปรับปรุง'}")) << QString()
                                             << QStringLiteral("เกิดข้อผิดพลาดจากเซิร์ฟเวอร์ (503)");
        // The local store's and a device's own failures say what went wrong.
        QTest::newRow("local store") << kept(StoreError(QStringLiteral("disk full"))) << QString()
                                     << QStringLiteral("disk full");
        QTest::newRow("500 without a body")
            << answered(500, QByteArray()) << QString() << QStringLiteral("เกิดข้อผิดพลาดจากเซิร์ฟเวอร์ (500)");
        // Thai words from the server stand alone. The English ones in the next row come after a
        // Thai sentence with the status, so that the user has something readable first.
        QTest::newRow("409 with Thai words alone") << answered(409, js("{'success':false,'message':'สินค้าคงเหลือไม่พอ'}"))
                                                   << QString() << QStringLiteral("สินค้าคงเหลือไม่พอ");
        QTest::newRow("422 error text") << answered(422, js("{'error':'Insufficient stock'}")) << QString()
                                        << QStringLiteral("เซิร์ฟเวอร์ปฏิเสธคำขอ (422): Insufficient stock");
        QTest::newRow("403") << answered(403, js("{'message':'Forbidden'}")) << QString()
                             << QStringLiteral("ไม่มีสิทธิ์ทำรายการนี้: Forbidden");
        // Without server words the sentence for the status stands by itself, with no colon left
        // hanging after it.
        QTest::newRow("404 without words")
            << answered(404, js("{'success':false}")) << QString() << QStringLiteral("ไม่พบข้อมูลที่ต้องการ");
        QTest::newRow("401") << answered(401, js("{'error':'Invalid or expired token'}")) << QString()
                             << QStringLiteral("เซสชันหมดอายุ กรุณาเข้าสู่ระบบใหม่: Invalid or expired token");
        QTest::newRow("an HTML page is no message") << answered(502, "<html><body>Bad gateway</body></html>")
                                                    << QString() << QStringLiteral("เกิดข้อผิดพลาดจากเซิร์ฟเวอร์ (502)");
        // A "message" holding an object is skipped and not printed as raw JSON, which leaves just
        // the sentence with the status 400.
        QTest::newRow("a message that is no text")
            << answered(400, js("{'message':{'code':7}}")) << QString() << QStringLiteral("เซิร์ฟเวอร์ปฏิเสธคำขอ (400)");
        QTest::newRow("a page of words is no message")
            << answered(500, "{\"message\":\"" + QByteArray(400, 'x') + "\"}") << QString()
            << QStringLiteral("เกิดข้อผิดพลาดจากเซิร์ฟเวอร์ (500)");
    }
    void failureTexts()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, unknownText);
        QFETCH(QString, text);
        // Asks for null and not for empty, as QString() in the table is the sign for "no words
        // given".
        const bool ownWords = !unknownText.isNull();
        const QString told = ownWords ? describeFailure(failure, unknownText) : describeFailure(failure);
        QCOMPARE(told, text);
        // Holds for every row, whatever its expected text: no type name may leak out to the user.
        QVERIFY(!told.contains(u"ApiFailure"));
        QVERIFY(!told.contains(u"std::"));
        // describeCurrentFailure takes no failure and reads the one being handled, so it has to be
        // called inside a catch block. It must tell the same as the call with a kept pointer.
        try {
            std::rethrow_exception(failure);
        } catch (...) {
            QCOMPARE(ownWords ? describeCurrentFailure(unknownText) : describeCurrentFailure(), text);
        }
    }

    // The program's own failure texts follow the chosen language.
    void failureTextsInEnglish()
    {
        // No other test here makes a provider, and all of them expect Thai. The language has to be
        // set before a text is asked for.
        TranslationProvider translations;
        translations.syncFromSettings(QStringLiteral("english"));
        const ApiFailure refused(Kind::ConnectionError, QStringLiteral("Connection refused"),
            requestTo(QStringLiteral("http://10.0.0.5:8080/api")));
        // The same failure as the "connection refused" row, here given as the object itself and
        // not as a pointer. The general text below is the English side of the one for the int 42.
        QCOMPARE(
            describeFailure(refused), QStringLiteral("Cannot connect to the server. Please check the connection."));
        QCOMPARE(describeFailure(std::make_exception_ptr(42)),
            QStringLiteral("Something unexpected went wrong. Please try again."));
    }

private:
    // Made anew by init and released by cleanup for each row, so a test must not keep a reference
    // to either beyond its own run.
    std::unique_ptr<testsupport::TempDataFolder> m_data;
    std::unique_ptr<ScriptedHttpServer> m_server;
};

// Starts an application object without a window system, which is enough for the event-driven
// networking used here. The moc file is included below because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TstApiFailureMapping)
#include "tst_api_failure_mapping.moc"
