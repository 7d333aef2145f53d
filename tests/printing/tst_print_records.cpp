// The printing records and holders: PrintSettings and SavedPrinter readers (defaults, letter
// case rules, required fields, the logo box), copyWithHigherDpi, scanned printer devices, the
// baht-in-words spelling, the two holders' loads over the preference store, and the printer's
// job queue.
#include "../api/api_test_support.h"
#include "core/clock.h"
#include "core/json_reader.h"
#include "models/settings/print_settings.h"
#include "models/settings/printer_device.h"
#include "models/shared/saved_printer.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "services/printing/print_job_queue.h"
#include "services/printing/system_printers.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "temp_data_folder.h"
#include "utils/date_time.h"
#include "utils/thai_baht_text.h"
#include "wait_for.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Text that is not a JSON object gives an empty map here, not an error. A typing slip in a case's
// literal would therefore be read as "nothing set" and come out as defaults.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A complete record that reads without error, so a test can change one key and know that key
// caused the result. The paper size and the enabled flag differ from what the reader assumes when
// they are absent (80mm, true), so a value that was ignored would show.
QJsonObject savedPrinterJson()
{
    return object(R"({"id": "p-1", "name": "Counter", "type": "lan", "address": "127.0.0.1:9100",
        "model": null, "paperSize": "58mm", "enabled": false, "printerMode": "sdk",
        "lastUsed": "2024-05-01T10:15:00.000"})");
}

// A system printer list for the holder's refresh.
class ListedPrinters final : public SystemPrinters
{
public:
    explicit ListedPrinters(QStringList names)
        : m_names(std::move(names))
    {
    }
    QStringList printerNames() const override { return m_names; }
    // Refuses every job, since the holder tests only ask for names.
    bool print(const QString &, const QString &, const PagePainter &) override { return false; }

private:
    QStringList m_names;
};

} // namespace

// Opened once by the test; a job holds its turn until its gate opens.
class Gate final : public QObject
{
    Q_OBJECT
public:
    // Kept beside the signal because a signal sent before anyone awaits it is lost. In the queue
    // test C's gate opens while C is still queued, and C later learns of it from this flag alone.
    bool isOpen = false;
    void open()
    {
        // Set before the signal, because a waiting coroutine may resume inside the emit and should
        // find the gate already open.
        isOpen = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

namespace {

// Waits its turn, records when it ran and holds the turn until its gate opens.
QCoro::Task<void> takeTurn(PrintJobQueue *queue, QString name, QStringList *log, Gate *gate)
{
    // Holding this local is what holds the printer: there is no explicit release, so the next job
    // starts once the coroutine ends and the turn is destroyed. The name is taken by value because
    // the coroutine outlives the call. The queue, log and gate are plain pointers and have to
    // outlive the coroutine.
    PrintJobQueue::Turn turn = co_await queue->next();
    log->append(name + u" start"_s);
    // Without this check a job whose gate opened early would wait for a signal that has already
    // gone by, and would keep the queue blocked.
    if (!gate->isOpen)
        co_await qCoro(gate, &Gate::opened);
    // Written while the turn is still held, so a job's end comes before the next job's start in
    // the log.
    log->append(name + u" end"_s);
}

// Runs a holder's load to its end on the test's event loop.
bool ran(QCoro::Task<void> task)
{
    // True means the task itself completed, not that the stored text was accepted: the holder
    // tests expect true for unreadable texts as well.
    return tasktest::run(std::move(task)).value.has_value();
}

} // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data supplies the rows
// for the slot of the same name. A failed check returns from its function, so the steps after it
// in that function do not run.
class TstPrintRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printSettingsReading()
    {
        // An empty map is the table's defaults, without a printer address.
        const PrintSettings empty = PrintSettings::fromJson({});
        // The comparison ties the reader's defaults to the record's own. The literal values below
        // are still needed, because both sides could change together and stay equal.
        QCOMPARE(empty, PrintSettings());
        QCOMPARE(empty.maxImageHeight, 500);
        QCOMPARE(empty.headerFontFamily, u"Sarabun"_s);
        QVERIFY(empty.headerBold && empty.footerItalic && !empty.footerBold);
        QCOMPARE(empty.dpi, 203);
        QCOMPARE(empty.paperWidthMm, 80);
        QCOMPARE(empty.printerAddress, std::nullopt);

        struct Case
        {
            const char *json;
            // An empty function doubles as the mark for "must throw", so a row needs no separate
            // flag.
            std::function<bool(const PrintSettings &)> holds; // empty: the reading fails
        };
        // Two kinds of bad input are kept apart. A text that names no known connection type or
        // printer mode falls back (lan, standard), while a value of the wrong JSON type makes the
        // whole reading fail. For the logo box, 5 × 2 becomes 20 × 10 and 120 × 90.5 becomes 80 ×
        // 50, each side limited on its own.
        const QList<Case> cases {
            // The logo box is brought into the sliders' range (20–80 × 10–50 mm).
            { R"({"logo_max_width": 40})", [](auto &s) { return s.logoMaxWidth == 40; } },
            { R"({"logo_max_width": 75, "logo_max_height": 30})",
                [](auto &s) { return s.logoMaxWidth == 75 && s.logoMaxHeight == 30; } },
            { R"({"logo_max_width": 5, "logo_max_height": 2})",
                [](auto &s) { return s.logoMaxWidth == 20 && s.logoMaxHeight == 10; } },
            { R"({"logo_max_width": 120, "logo_max_height": 90.5})",
                [](auto &s) { return s.logoMaxWidth == 80 && s.logoMaxHeight == 50; } },
            // Reals take integers; integers take whole reals only.
            { R"({"header_font_size": 30})", [](auto &s) { return s.headerFontSize == 30.0; } },
            { R"({"max_image_height": 500.0})", [](auto &s) { return s.maxImageHeight == 500; } },
            { R"({"max_image_height": 500.5})", {} },
            { R"({"dpi": "203"})", {} },
            { R"({"show_logo": "true"})", {} },
            { R"({"header_font_family": 7})", {} },
            { R"({"header_text": 5})", {} },
            { R"({"header_text": null, "footer_text": "ขอบคุณ", "header_font_family": null})",
                [](auto &s) {
                    // Null is treated like an absent key: an optional text stays unset, while the
                    // font family, which must have a value, takes its default.
                    return !s.headerText && s.footerText == u"ขอบคุณ"_s && s.headerFontFamily == u"Sarabun"_s;
                } },
            // The connection type is matched by its exact name.
            { R"({"connection_type": "USB"})", [](auto &s) { return s.connectionType == PrinterConnectionType::lan; } },
            { R"({"connection_type": "usb"})", [](auto &s) { return s.connectionType == PrinterConnectionType::usb; } },
            { R"({"connection_type": "bluetooth"})",
                [](auto &s) { return s.connectionType == PrinterConnectionType::bluetooth; } },
            { R"({"connection_type": 1})", {} },
            { R"({"thermal_printer_mode": "PayDevice"})",
                [](auto &s) { return s.thermalPrinterMode == ThermalPrinterMode::standard; } },
            { R"({"thermal_printer_mode": "paydevice"})",
                [](auto &s) { return s.thermalPrinterMode == ThermalPrinterMode::paydevice; } },
        };
        for (const Case &c : cases) {
            try {
                const PrintSettings settings = PrintSettings::fromJson(object(c.json));
                // Checked before the call, because reaching this line in a row that should fail
                // means nothing was thrown, and calling an empty std::function would throw
                // bad_function_call, which the handler below does not catch.
                QVERIFY2(c.holds, c.json);
                QVERIFY2(c.holds(settings), c.json);
            } catch (const core::JsonError &) {
                // A JsonError is right only for the rows without a check. The JSON literal serves
                // as the failure message and so identifies the row.
                QVERIFY2(!c.holds, c.json);
            }
        }
        // An absent mode is accepted and means standard, the same result as an unknown name.
        QCOMPARE(ThermalPrinterModeExtension::parse(std::nullopt), ThermalPrinterMode::standard);
        QCOMPARE(ThermalPrinterModeExtension::value(ThermalPrinterMode::paydevice), u"paydevice"_s);
    }

    void printSettingsWritingAndCopies()
    {
        // Only the fields named in the braces change, and the rest come from the source record.
        // All three values differ from the defaults, so the round trip below cannot pass by
        // falling back to them.
        PrintSettings settings = PrintSettings().copyWith(
            { .headerText = u"ร้านกาแฟ"_s, .paperWidthMm = 58, .thermalPrinterMode = ThermalPrinterMode::paydevice });
        QCOMPARE(settings.paperWidthMm, 58);
        QCOMPARE(settings.headerText, u"ร้านกาแฟ"_s);
        QCOMPARE(settings.dpi, 203); // untouched
        const QJsonObject json = settings.toJson();
        // Unset optional values are written as null and not left out, so the count does not depend
        // on the content. Adding or dropping a written key means changing this number.
        QCOMPARE(json.size(), 37);
        QVERIFY(json.value(u"footer_text"_s).isNull());
        QCOMPARE(json.value(u"connection_type"_s).toString(), u"lan"_s);
        QCOMPARE(json.value(u"thermal_printer_mode"_s).toString(), u"paydevice"_s);
        // Through text and back, as the store keeps it.
        const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
        QCOMPARE(PrintSettings::fromJson(QJsonDocument::fromJson(text).object()), settings);

        // The operating system's printers: 250 dpi, sizes scaled, the rest kept.
        const PrintSettings higher = PrintSettings().copyWithHigherDpi();
        QCOMPARE(higher.dpi, 250);
        // The factor is the new resolution over the old one: 30 × 250 / 203 is about 36.946. The
        // tight tolerance allows for floating-point error only, and the next check compares with a
        // figure worked out by hand.
        QVERIFY(qAbs(higher.headerFontSize - 30 * 250.0 / 203.0) < 1e-9);
        QVERIFY(qAbs(higher.headerFontSize - 36.95) < 0.01);
        QVERIFY(qAbs(higher.shopPhoneFontSize - 11 * 250.0 / 203.0) < 1e-9);
        // Image height, logo box and paper width are not font sizes and stay as they were.
        QCOMPARE(higher.maxImageHeight, 500);
        QCOMPARE(higher.logoMaxWidth, 70.0);
        QCOMPARE(higher.paperWidthMm, 80);
        // A second call has no effect, since the record is already at 250 dpi and the factor
        // becomes 250 / 250 = 1.
        QCOMPARE(higher.copyWithHigherDpi(), higher);
        // The factor follows the record's own resolution, so a record above 250 dpi is scaled
        // down: 30 × 250 / 300 = 25.
        const PrintSettings from300 = PrintSettings().copyWith({ .dpi = 300 }).copyWithHigherDpi();
        QVERIFY(qAbs(from300.headerFontSize - 25.0) < 1e-9);
    }

    void savedPrinterReading()
    {
        const SavedPrinter printer = SavedPrinter::fromJson(savedPrinterJson());
        QCOMPARE(printer.id(), u"p-1"_s);
        // The width is not a stored key; it is derived from the "58mm" paper size text.
        QCOMPARE(printer.paperWidthMm(), 58);
        QVERIFY(!printer.enabled());
        // The stored time carries no offset and is read as local time, which is also what this
        // QDateTime constructor builds.
        QCOMPARE(printer.lastUsed(), QDateTime(QDate(2024, 5, 1), QTime(10, 15)));

        struct Case
        {
            const char *key;
            QJsonValue value; // undefined: the key is removed
            std::function<bool(const SavedPrinter &)> holds; // empty: the reading fails
        };
        // The type and printer mode ignore letter case here, unlike the connection type in
        // PrintSettings. The paper size does not: "58MM" is not recognised and gives the 80 mm
        // width. An unknown type becomes lan, yet an absent type fails, as do an absent name or
        // last use, a null address and a numeric id.
        const QList<Case> cases {
            { "type", u"USB"_s, [](auto &p) { return p.type() == PrinterConnectionType::usb; } },
            { "type", u"Bluetooth"_s, [](auto &p) { return p.type() == PrinterConnectionType::bluetooth; } },
            { "type", u"serial"_s, [](auto &p) { return p.type() == PrinterConnectionType::lan; } },
            { "printerMode", u"WINDOWSAPI"_s, [](auto &p) { return p.printerMode() == PrinterMode::windowsApi; } },
            { "printerMode", u"windowsApi"_s, [](auto &p) { return p.printerMode() == PrinterMode::windowsApi; } },
            { "printerMode", QJsonValue::Undefined, [](auto &p) { return p.printerMode() == PrinterMode::sdk; } },
            { "paperSize", QJsonValue::Undefined, [](auto &p) { return p.paperSize() == u"80mm"_s; } },
            { "paperSize", u"58MM"_s, [](auto &p) { return p.paperWidthMm() == 80; } },
            { "enabled", QJsonValue::Undefined, [](auto &p) { return p.enabled(); } },
            { "enabled", QJsonValue::Null, [](auto &p) { return p.enabled(); } },
            { "model", u"TM-T82"_s, [](auto &p) { return p.model() == u"TM-T82"_s; } },
            { "model", 5, {} },
            { "lastUsed", QJsonValue::Undefined, {} },
            { "lastUsed", u"yesterday"_s, {} },
            { "name", QJsonValue::Undefined, {} },
            { "address", QJsonValue::Null, {} },
            { "id", 1, {} },
            { "type", QJsonValue::Undefined, {} },
        };
        for (const Case &c : cases) {
            // Built anew for each row, so one row's change does not carry into the next.
            QJsonObject json = savedPrinterJson();
            if (c.value.isUndefined())
                json.remove(QString::fromLatin1(c.key));
            else
                json.insert(QString::fromLatin1(c.key), c.value);
            // A row that removes its key shows an empty object in the label, because an undefined
            // value is not stored in a QJsonObject. The array is a named local so that the pointer
            // handed to the checks stays valid.
            const QByteArray label
                = QByteArray(c.key) + ' ' + QJsonDocument(QJsonObject { { u"v"_s, c.value } }).toJson();
            try {
                const SavedPrinter read = SavedPrinter::fromJson(json);
                QVERIFY2(c.holds, label.constData());
                QVERIFY2(c.holds(read), label.constData());
            } catch (const core::JsonError &) {
                QVERIFY2(!c.holds, label.constData());
            }
        }
    }

    void savedPrinterWritingAndCopies()
    {
        // Fixes the current time, so the last use stamped by the constructor can be compared
        // exactly.
        core::TestClock clock(QDateTime(QDate(2024, 6, 2), QTime(9, 0)));
        const SavedPrinter made(u"Kitchen"_s, PrinterConnectionType::usb, u"/dev/usb/lp0"_s);
        // Also proves that the id parses: a text that is no UUID gives a null one, whose version
        // is not Random.
        QCOMPARE(QUuid::fromString(made.id()).version(), QUuid::Random);
        QCOMPARE(made.lastUsed(), clock.current());
        const QJsonObject json = made.toJson();
        QCOMPARE(json.keys().size(), 9);
        QVERIFY(json.value(u"model"_s).isNull());
        QCOMPARE(json.value(u"printerMode"_s).toString(), u"sdk"_s);
        QCOMPARE(json.value(u"lastUsed"_s).toString(), u"2024-06-02T09:00:00.000"_s);
        const SavedPrinter read = SavedPrinter::fromJson(json);
        // Compared as JSON because equality between printers looks at the id, as the checks below
        // show, and would miss a difference in any other field.
        QCOMPARE(read.toJson(), json);

        // Moves time on first; otherwise a copy that kept the old last use would look the same as
        // one that was stamped again.
        clock.advanceSecs(60);
        // The arguments go by position: nullopt keeps the original's value, and the sixth is the
        // printer mode.
        const SavedPrinter moved = made.copyWith(
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, PrinterMode::windowsApi);
        QCOMPARE(moved.lastUsed(), clock.current()); // a copy is a new use
        QCOMPARE(moved.toJson().value(u"printerMode"_s).toString(), u"windowsApi"_s);
        QCOMPARE(moved, made); // the same printer: the same id
        // The same name, type and address still make a different printer, because each
        // construction draws a new id.
        QVERIFY(!(SavedPrinter(u"Kitchen"_s, PrinterConnectionType::usb, u"/dev/usb/lp0"_s) == made));
    }

    void scannedPrinterDevices()
    {
        // The address keeps its "USB," prefix and inner comma unchanged, while the type is matched
        // whatever its letter case.
        const PrinterDevice usb = PrinterDevice::fromJson(
            object(R"({"name": "USB Printer 1", "address": "USB,/dev/usb/lp0", "type": "USB"})"));
        QCOMPARE(usb.type(), PrinterConnectionType::usb);
        QCOMPARE(usb.toString(),
            u"PrinterDevice(name: USB Printer 1, address: USB,/dev/usb/lp0, type: PrinterConnectionType.usb)"_s);
        // An unknown type such as "serial" falls back to lan, so only an absent type is an error
        // in the rows below.
        for (const QString &type : { u"LAN"_s, u"serial"_s, u"lan"_s }) {
            const QJsonObject json { { u"name"_s, u"n"_s }, { u"address"_s, u"a"_s }, { u"type"_s, type } };
            QCOMPARE(PrinterDevice::fromJson(json).type(), PrinterConnectionType::lan);
        }
        // In turn: no name, a name that is not text, and no type.
        const QList<QJsonObject> broken { object("{\"address\": \"a\", \"type\": \"lan\"}"),
            object("{\"name\": 1, \"address\": \"a\", \"type\": \"lan\"}"),
            object("{\"name\": \"n\", \"address\": \"a\"}") };
        for (const QJsonObject &json : broken)
            QVERIFY_THROWS_EXCEPTION(core::JsonError, PrinterDevice::fromJson(json));
    }

    void bahtInWords_data()
    {
        // The column names and types have to match the QFETCH calls in bahtInWords.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        // The worked results.
        QTest::newRow("0") << 0.0 << u"ศูนย์บาทถ้วน"_s;
        QTest::newRow("1") << 1.0 << u"หนึ่งบาทถ้วน"_s;
        QTest::newRow("10") << 10.0 << u"สิบบาทถ้วน"_s;
        // A final one is spelled differently once anything stands before it in the number; compare
        // the row for 1. The rows for 101, 1,001 and 1,000,001 show that this also holds across
        // zeros.
        QTest::newRow("11") << 11.0 << u"สิบเอ็ดบาทถ้วน"_s;
        // Two tens have their own word, and a single ten, as in the row for 10, is spelled without
        // a leading "one".
        QTest::newRow("21") << 21.0 << u"ยี่สิบเอ็ดบาทถ้วน"_s;
        QTest::newRow("30") << 30.0 << u"สามสิบบาทถ้วน"_s;
        QTest::newRow("101") << 101.0 << u"หนึ่งร้อยเอ็ดบาทถ้วน"_s;
        QTest::newRow("110") << 110.0 << u"หนึ่งร้อยสิบบาทถ้วน"_s;
        QTest::newRow("1,001") << 1001.0 << u"หนึ่งพันเอ็ดบาทถ้วน"_s;
        // Zeros between the digits are passed over in silence.
        QTest::newRow("100,005") << 100005.0 << u"หนึ่งแสนห้าบาทถ้วน"_s;
        // The satang are spelled as a number of their own: a lone one keeps its plain form even
        // after baht, and 21 satang follows the same rule as 21 baht.
        QTest::newRow("0.01") << 0.01 << u"ศูนย์บาทหนึ่งสตางค์"_s;
        QTest::newRow("0.21") << 0.21 << u"ศูนย์บาทยี่สิบเอ็ดสตางค์"_s;
        QTest::newRow("7.10") << 7.10 << u"เจ็ดบาทสิบสตางค์"_s;
        QTest::newRow("12.35") << 12.35 << u"สิบสองบาทสามสิบห้าสตางค์"_s;
        QTest::newRow("1,250.50") << 1250.50 << u"หนึ่งพันสองร้อยห้าสิบบาทห้าสิบสตางค์"_s;
        QTest::newRow("1,000,000") << 1000000.0 << u"หนึ่งล้านบาทถ้วน"_s;
        QTest::newRow("1,000,001") << 1000001.0 << u"หนึ่งล้านเอ็ดบาทถ้วน"_s;
        QTest::newRow("2,000,021.25") << 2000021.25 << u"สองล้านยี่สิบเอ็ดบาทยี่สิบห้าสตางค์"_s;
        QTest::newRow("9,999,999.99") << 9999999.99 << u"เก้าล้านเก้าแสนเก้าหมื่นเก้าพันเก้าร้อยเก้าสิบเก้าบาทเก้าสิบเก้าสตางค์"_s;
        // A sum of fractions just short of its satang.
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << u"ศูนย์บาทสามสิบสตางค์"_s;
        // Rounded to whole satang before spelling.
        QTest::newRow("1.995") << 1.995 << u"สองบาทถ้วน"_s;
        // Rounding can carry into the baht: 0.995 becomes 100 satang, which is one baht with
        // nothing left over.
        QTest::newRow("0.995") << 0.995 << u"หนึ่งบาทถ้วน"_s;
        // The nearest double lies slightly below 2.675, so cutting off, or rounding its exact
        // binary value, would give 67 satang. The expected result is 68.
        QTest::newRow("2.675") << 2.675 << u"สองบาทหกสิบแปดสตางค์"_s;
        QTest::newRow("0.004") << 0.004 << u"ศูนย์บาทถ้วน"_s;
        // Ten million and more: the millions spelled again.
        QTest::newRow("10,000,000") << 10000000.0 << u"สิบล้านบาทถ้วน"_s;
        // The number splits into 11 millions and a rest of 1. The millions are spelled as a number
        // in their own right, then the word for million, then the rest.
        QTest::newRow("11,000,001") << 11000001.0 << u"สิบเอ็ดล้านเอ็ดบาทถ้วน"_s;
        QTest::newRow("21,000,000") << 21000000.0 << u"ยี่สิบเอ็ดล้านบาทถ้วน"_s;
        QTest::newRow("12,345,678.90") << 12345678.90 << u"สิบสองล้านสามแสนสี่หมื่นห้าพันหกร้อยเจ็ดสิบแปดบาทเก้าสิบสตางค์"_s;
        QTest::newRow("1,000,000,000") << 1e9 << u"หนึ่งพันล้านบาทถ้วน"_s;
        // 10^12 is a million millions, so the word for million appears twice: once inside the
        // spelled count and once after it.
        QTest::newRow("1,000,000,000,000") << 1e12 << u"หนึ่งล้านล้านบาทถ้วน"_s;
        QTest::newRow("-5") << -5.0 << u"ลบห้าบาทถ้วน"_s;
    }

    void bahtInWords()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(thaitext::numberToThaiText(amount), words);
    }

    void amountsWithoutWords_data()
    {
        QTest::addColumn<double>("amount");
        QTest::newRow("nan") << qQNaN();
        QTest::newRow("infinity") << qInf();
        QTest::newRow("minus infinity") << -qInf();
        // 10^17 baht would be 10^19 satang, more than a signed 64-bit integer can hold (about 9.22
        // × 10^18).
        QTest::newRow("beyond whole satang") << 1e17;
    }
    void amountsWithoutWords()
    {
        QFETCH(double, amount);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, thaitext::numberToThaiText(amount));
        // The document function has to refuse the same amounts, so callers can rely on one
        // exception type from both.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, thaitext::documentTotalInWords(amount));
    }
    void aDocumentTotalBelowZeroHasNoWords()
    {
        // The general function spells -5 with a minus word; only the document total refuses it.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, thaitext::documentTotalInWords(-5));
        QCOMPARE(thaitext::documentTotalInWords(21.5), u"ยี่สิบเอ็ดบาทห้าสิบสตางค์"_s);
    }

    void wholeNumbersInWords()
    {
        // This function gives the bare number, without the baht unit or the closing word for a
        // whole amount. Zero has a word of its own.
        QCOMPARE(thaitext::convertToThaiText(0), u"ศูนย์"_s);
        QCOMPARE(thaitext::convertToThaiText(1), u"หนึ่ง"_s);
        QCOMPARE(thaitext::convertToThaiText(20), u"ยี่สิบ"_s);
        QCOMPARE(thaitext::convertToThaiText(1000010), u"หนึ่งล้านสิบ"_s);
    }

    void printSettingsHolderLoads()
    {
        // Declared before the holder, so it is destroyed after it.
        testsupport::TempDataFolder folder;
        QVERIFY(folder.isValid());
        PrintSettingsProvider holder;
        QSignalSpy notified(&holder, &core::ChangeNotifier::changed);
        // A new holder already has an address, unlike a default PrintSettings. The "{}" step below
        // relies on this difference to show that the whole record was replaced.
        QCOMPARE(holder.settings().printerAddress, u"127.0.0.1:9100"_s);

        // Nothing stored: the first record stays, two notifications.
        QVERIFY(ran(holder.loadSettings()));
        QCOMPARE(notified.count(), 2);
        QCOMPARE(holder.settings(), PrintSettingsProvider::initialSettings());

        // "{}" replaces the whole record: the table's defaults, no address.
        PreferenceStore::setValue(StorageService::Keys::printSettings, u"{}"_s);
        QVERIFY(ran(holder.loadSettings()));
        QCOMPARE(holder.settings(), PrintSettings());

        // Neither value is a default, so a refused text that reset the settings would be noticed
        // in the loop below.
        PreferenceStore::setValue(StorageService::Keys::printSettings, uR"({"dpi": 300, "paper_width_mm": 58})"_s);
        QVERIFY(ran(holder.loadSettings()));
        QCOMPARE(holder.settings().dpi, 300);

        // Texts that do not read leave the settings in force, still with two notifications.
        for (const QString &broken : { uR"({"dpi": 203.5})"_s, u"[1, 2]"_s, u"{not json"_s }) {
            // Starts the count again for each text, since the spy also holds the notifications of
            // the earlier loads. The three texts fail at different levels: a fractional integer,
            // an array where a map is expected, and text that is not JSON.
            notified.clear();
            PreferenceStore::setValue(StorageService::Keys::printSettings, broken);
            QVERIFY(ran(holder.loadSettings()));
            QCOMPARE(holder.settings().dpi, 300);
            QCOMPARE(notified.count(), 2);
        }

        // Saved settings are what the next load reads.
        QVERIFY(holder.saveSettings(holder.settings().copyWith({ .footerText = u"ขอบคุณค่ะ"_s })));
        // A second holder shares nothing with the first but the store, so the footer text can only
        // have come from there.
        PrintSettingsProvider fresh;
        QVERIFY(ran(fresh.loadSettings()));
        QCOMPARE(fresh.settings().footerText, u"ขอบคุณค่ะ"_s);
        QVERIFY(fresh.resetToDefault());
        // Resetting returns to the holder's initial record, with its address, and not to the plain
        // defaults that "{}" gives.
        QCOMPARE(fresh.settings(), PrintSettingsProvider::initialSettings());
    }

    void printerHolderLoads()
    {
        testsupport::TempDataFolder folder;
        QVERIFY(folder.isValid());
        PrinterProvider holder;
        QSignalSpy notified(&holder, &core::ChangeNotifier::changed);

        // No printer stored, no system printer: the one "none found" name, never an empty list.
        SystemPrinters::install(nullptr);
        // The load succeeds with nothing to find; an empty machine is not an error.
        QVERIFY(ran(holder.loadPrinters()));
        QVERIFY(!holder.activePrinter());
        QCOMPARE(holder.availablePrinters(), QStringList { PrinterProvider::kNoPrinterFound });

        SystemPrinters::install(std::make_shared<ListedPrinters>(QStringList { u"Office"_s, u"Receipts"_s }));
        PreferenceStore::setValue(StorageService::Keys::activePrinter,
            QString::fromUtf8(QJsonDocument(savedPrinterJson()).toJson(QJsonDocument::Compact)));
        QVERIFY(ran(holder.loadPrinters()));
        QCOMPARE(holder.activePrinter()->name(), u"Counter"_s);
        QCOMPARE(holder.availablePrinters(), (QStringList { u"Office"_s, u"Receipts"_s }));

        // A stored printer without its last use does not read: the one in memory stays, the names
        // are not refreshed, and listeners still hear the load begin and end.
        QJsonObject broken = savedPrinterJson();
        broken.remove(u"lastUsed"_s);
        // The name changes as well, so a load that took over part of the broken record would show
        // up as "Other".
        broken.insert(u"name"_s, u"Other"_s);
        PreferenceStore::setValue(StorageService::Keys::activePrinter,
            QString::fromUtf8(QJsonDocument(broken).toJson(QJsonDocument::Compact)));
        // A new list is installed before the failing load, so names that stay the same prove that
        // the refresh was skipped.
        SystemPrinters::install(std::make_shared<ListedPrinters>(QStringList { u"New"_s }));
        notified.clear();
        QVERIFY(ran(holder.loadPrinters()));
        QCOMPARE(holder.activePrinter()->name(), u"Counter"_s);
        QCOMPARE(holder.availablePrinters(), (QStringList { u"Office"_s, u"Receipts"_s }));
        QCOMPARE(notified.count(), 2);

        // A printer added is stored with its new last use and read back by the next load.
        core::TestClock clock(QDateTime(QDate(2024, 7, 1), QTime(8, 30)));
        QVERIFY(holder.addPrinter(SavedPrinter(u"Bar"_s, PrinterConnectionType::lan, u"127.0.0.1:9101"_s)));
        PrinterProvider fresh;
        QVERIFY(ran(fresh.loadPrinters()));
        QCOMPARE(fresh.activePrinter()->name(), u"Bar"_s);
        // Holds because the test clock stands still between adding the printer and this check.
        QCOMPARE(fresh.activePrinter()->lastUsed(), clock.current());
        // The installed list is shared by the whole process, so it is cleared and does not reach
        // whatever runs next.
        SystemPrinters::install(nullptr);
    }

    void jobsTakeTheirTurnsInOrder()
    {
        PrintJobQueue queue;
        QStringList log;
        // Each job has its own gate, so the test can let them go in an order other than the one
        // they queued in.
        Gate a, b, c;
        // The returned tasks are dropped on purpose: a QCoro task starts at once and keeps running
        // after its Task object is gone. The test must therefore see every job finish before these
        // locals go out of scope.
        takeTurn(&queue, u"A"_s, &log, &a);
        takeTurn(&queue, u"B"_s, &log, &b);
        takeTurn(&queue, u"C"_s, &log, &c);
        QCOMPARE(log, QStringList { u"A start"_s }); // A took the free printer at once
        // B and C are counted; A holds the turn and is not waiting.
        QCOMPARE(queue.waiting(), 2);
        // C is let go first, but waits for B, which waits for A.
        c.open();
        // Nothing is expected to happen, so the condition is watched for 100 ms; a single look
        // could come too early to notice a wrong start.
        QVERIFY(testsupport::holdsFor([&] { return log.size() == 1; }, 100));
        a.open();
        // One open gate adds two entries: A's end, and B's start as the turn passes on. B then
        // stops at its own gate.
        QVERIFY(testsupport::waitFor([&] { return log.size() == 3; }));
        QCOMPARE(log, (QStringList { u"A start"_s, u"A end"_s, u"B start"_s }));
        b.open();
        // Opening B's gate finishes two jobs. C's gate is already open, so C starts and ends
        // without waiting, which takes the log from three entries to six.
        QVERIFY(testsupport::waitFor([&] { return log.size() == 6; }));
        QCOMPARE(log, (QStringList { u"A start"_s, u"A end"_s, u"B start"_s, u"B end"_s, u"C start"_s, u"C end"_s }));
        // No wait is needed here: C writes its last entry and gives up its turn without suspending
        // in between, so six entries mean the queue is already free.
        QVERIFY(!queue.busy());
    }
};

// Runs the slots under a QCoreApplication, which provides the event loop the coroutines need
// without a display. The moc file is included below because the Q_OBJECT classes are defined in
// this source file.
QTEST_GUILESS_MAIN(TstPrintRecords)
#include "tst_print_records.moc"
