// The serial weight scale: the stored setting's rules and its reading back, packet assembly and
// parsing from a table of chunk streams (split packets, stray bytes, overflow, unstable and
// failed readings), the two-second limit on a silent port, the holder's off switch, saving and
// restart, and the real libserialport driver reading a socat pseudo-terminal.
#include "pty_scale.h"
#include "store_fixture.h"
#include "wait_for.h"

#include "core/coro.h"
#include "models/settings/weight_scale_config.h"
#include "providers/devices/weight_scale_provider.h"
#include "services/devices/weight_packet_reader.h"
#include "services/devices/weight_scale_service.h"
#include "services/devices/weight_scale_service_desktop.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <libserialport.h>

using namespace Qt::StringLiterals;
using testsupport::waitFor;

namespace {

// The text is taken as a C string and ends at its first zero byte, so a packet containing one
// cannot be built this way.
QByteArray framed(const char *text)
{
    return scaletest::framed(QByteArray(text));
}

// Runs a task to its end from the test and hands back its value.
template <typename T> std::optional<T> finish(QCoro::Task<T> task, int limitMs = testsupport::kWaitLimitMs)
{
    // The result is shared between this function and the coroutine. If the limit passes first,
    // this function returns an empty optional, and a task that ends later still writes to live
    // memory.
    auto value = std::make_shared<std::optional<T>>();
    // The lambda captures nothing and takes the task and the result as parameters, because a
    // coroutine keeps its parameters in its own frame but not its closure's captures.
    core::runDetached(
        [](QCoro::Task<T> inner, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<void> {
            *out = co_await std::move(inner);
        }(std::move(task), value),
        u"test"_s);
    waitFor([&] { return value->has_value(); }, limitMs);
    return *value;
}

// A driver that answers what the test set, so the holder's own rules show.
struct CountingDriver final : IWeightScaleService
{
    // Static because the factory makes a new driver on each call, so a count inside the object
    // would be lost with it. A test has to set it to 0 before counting.
    static inline int reads = 0;
    QCoro::Task<WeightResult> readWeight(WeightScaleConfig) override
    {
        ++reads;
        WeightResult r;
        r.success = true;
        r.weight = 1.5;
        co_return r;
    }
    // Echoes the record it was handed, so the caller can tell from the port which configuration
    // reached the driver.
    QCoro::Task<ConnectionTestResult> testConnection(WeightScaleConfig config) override
    {
        co_return ConnectionTestResult { config.enabled, u"tested"_s, config.comPort };
    }
    QStringList getAvailablePorts() override { return {}; }
};

} // namespace

// The slots run in the order declared and share one preference store, so a test that depends on
// the stored scale setting first removes or writes it. A driver factory or failure hook set by a
// test also outlives it unless it is taken out again.
class TestWeightScale final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void configRules_data();
    void configRules();
    void storedForm_data();
    void storedForm();
    void packets_data();
    void packets();
    void silentPortTimesOut_data();
    void silentPortTimesOut();
    void readerFailureAndEnd();
    void providerOffSwitchAndStore();
    void restartKeepsTheScaleOn();
    void ptyScaleReadsThroughLibserialport();
    void ptyFailures();

private:
    storetest::StoreFixture m_stores;
};

void TestWeightScale::configRules_data()
{
    // Each row changes one key and leaves the rest at their defaults, so a refusal can only come
    // from that key. This rests on the first row, where the defaults alone are valid.
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("valid");
    QTest::newRow("defaults") << u"{}"_s << true;
    // Parity names are matched without regard to case, while a name outside the known ones makes
    // the whole record invalid.
    QTest::newRow("parity EVEN") << u"{\"parity\":\"EVEN\"}"_s << true;
    QTest::newRow("parity Space") << u"{\"parity\":\"Space\"}"_s << true;
    QTest::newRow("parity unknown") << u"{\"parity\":\"xor\"}"_s << false;
    // The data bit rows test the edges: 4 and 9 are refused and 5 is accepted. The stop bit rows
    // do the same with 0 and 3 against 2.
    QTest::newRow("data bits 4") << u"{\"data_bits\":4}"_s << false;
    QTest::newRow("data bits 9") << u"{\"data_bits\":9}"_s << false;
    QTest::newRow("data bits 5") << u"{\"data_bits\":5}"_s << true;
    QTest::newRow("stop bits 0") << u"{\"stop_bits\":0}"_s << false;
    QTest::newRow("stop bits 3") << u"{\"stop_bits\":3}"_s << false;
    QTest::newRow("stop bits 2") << u"{\"stop_bits\":2}"_s << true;
    QTest::newRow("time-out 0") << u"{\"timeout\":0}"_s << false;
    QTest::newRow("time-out negative") << u"{\"timeout\":-0.5}"_s << false;
    QTest::newRow("blank port") << u"{\"com_port\":\"\"}"_s << false;
    QTest::newRow("baud 0") << u"{\"baud_rate\":0}"_s << false;
}

void TestWeightScale::configRules()
{
    QFETCH(QString, json);
    QFETCH(bool, valid);
    WeightScaleConfig config = WeightScaleConfig::fromJsonString(json);
    QCOMPARE(config.isValid(), valid);
    // No row sets the switch and it defaults to off, so even a valid record is inactive here. Once
    // it is switched on, validity alone decides.
    QVERIFY(!config.isActive());
    config.enabled = true;
    QCOMPARE(config.isActive(), valid);
}

void TestWeightScale::storedForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("baud");
    QTest::addColumn<double>("timeout");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("all stored")
        << u"{\"com_port\":\"COM7\",\"baud_rate\":19200,\"parity\":\"odd\",\"stop_bits\":2,\"data_bits\":7,\"timeout\":0.5,\"enabled\":true}"_s
        << u"COM7"_s << 19200 << 0.5 << true;
    // A missing key costs only its own value: the time-out falls back to 0.1, while the stored
    // port, speed and switch stay.
    QTest::newRow("no time-out keeps the rest")
        << u"{\"com_port\":\"COM9\",\"baud_rate\":4800,\"enabled\":true}"_s << u"COM9"_s << 4800 << 0.1 << true;
    QTest::newRow("whole time-out") << u"{\"timeout\":2}"_s << u"COM3"_s << 9600 << 2.0 << false;
    QTest::newRow("nulls take defaults") << u"{\"com_port\":null,\"timeout\":null}"_s << u"COM3"_s << 9600 << 0.1
                                         << false;
    // A value of the wrong type is treated more harshly than a missing or null one. The whole
    // record is dropped, so COM9 becomes COM3 and the switch goes off, although both were
    // readable.
    QTest::newRow("speed as text: whole default")
        << u"{\"com_port\":\"COM9\",\"baud_rate\":\"9600\",\"enabled\":true}"_s << u"COM3"_s << 9600 << 0.1 << false;
    QTest::newRow("switch as text: whole default")
        << u"{\"com_port\":\"COM9\",\"enabled\":\"yes\"}"_s << u"COM3"_s << 9600 << 0.1 << false;
    QTest::newRow("not JSON") << u"COM9"_s << u"COM3"_s << 9600 << 0.1 << false;
    QTest::newRow("a list") << u"[1]"_s << u"COM3"_s << 9600 << 0.1 << false;
}

void TestWeightScale::storedForm()
{
    QFETCH(QString, text);
    const WeightScaleConfig config = WeightScaleConfig::fromJsonString(text);
    // QTEST looks up the expected value by column name, which is why only the text is fetched
    // above.
    QTEST(config.comPort, "port");
    QTEST(config.baudRate, "baud");
    QTEST(config.timeout, "timeout");
    QTEST(config.enabled, "enabled");
    // What is written reads back as the same record, the time-out as a real number.
    QCOMPARE(WeightScaleConfig::fromJsonString(config.toJsonString()), config);
    QVERIFY(config.toJson().value(u"timeout").isDouble());
    // All seven keys are written even when the text that was read held one or none, so defaults
    // become explicit once saved.
    QCOMPARE(config.toJson().keys().size(), 7);
}

void TestWeightScale::packets_data()
{
    // Each list entry is delivered as one chunk. A packet is the text between the bytes 01 02 and
    // 03 04, and the raw column is that text without the markers.
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<bool>("success");
    QTest::addColumn<double>("weight");
    QTest::addColumn<QString>("status"); // or the error on failure
    QTest::addColumn<QString>("raw"); // "-" for none

    using L = QList<QByteArray>;
    QTest::newRow("one chunk") << L { framed("S  +001.250kg") } << true << 1.25 << u"Stable"_s << u"S  +001.250kg"_s;
    // Both two-byte markers are cut in half here, so they can only be found in the collected
    // bytes, not within a single chunk.
    QTest::newRow("split over chunks") << L { "\x01", "\x02S 0", "2.5", "00\x03", "\x04" } << true << 2.5 << u"Stable"_s
                                       << u"S 02.500"_s;
    // The length is 8, six characters and two marker bytes. The 12.000 has no start marker before
    // it and must not be taken for a weight.
    QTest::newRow("tail of a packet first")
        << L { QByteArray("12.000\x03\x04", 8) + framed("S 3.100") } << true << 3.1 << u"Stable"_s << u"S 3.100"_s;
    // The end marker counts only after a start marker. Pairing the first end found with a later
    // start would give a packet of negative length.
    QTest::newRow("end marker before the start")
        << L { QByteArray("\x03\x04junk", 6), framed("S 4") } << true << 4.0 << u"Stable"_s << u"S 4"_s;
    QTest::newRow("two packets: the first")
        << L { framed("S 1.000") + framed("S 9.000") } << true << 1.0 << u"Stable"_s << u"S 1.000"_s;
    // Only a capital S means stable; the small letter is as unstable as any other.
    QTest::newRow("small s is unstable") << L { framed("s 0.75") } << true << 0.75 << u"Unstable"_s << u"s 0.75"_s;
    QTest::newRow("other letter unstable, negative")
        << L { framed("U -0.020") } << true << -0.02 << u"Unstable"_s << u"U -0.020"_s;
    // The status is judged on the trimmed text, but the raw data keeps its blanks.
    QTest::newRow("leading blanks trimmed for the status")
        << L { framed("  S 5.5  ") } << true << 5.5 << u"Stable"_s << u"  S 5.5  "_s;
    QTest::newRow("number with a trailing point") << L { framed("S 7.") } << true << 7.0 << u"Stable"_s << u"S 7."_s;
    // The byte B0 is the degree sign in Latin-1 but not valid on its own in UTF-8, so decoding as
    // UTF-8 would spoil the raw text.
    QTest::newRow("latin-1 bytes") << L { framed("S 1.0 \xB0") } << true << 1.0 << u"Stable"_s << u"S 1.0 \u00B0"_s;
    QTest::newRow("blank packet") << L { framed("   ") } << false << 0.0 << u"Empty packet data"_s << u"-"_s;
    QTest::newRow("empty packet") << L { framed("") } << false << 0.0 << u"Empty packet data"_s << u"-"_s;
    // The packet arrived whole, so its raw text is returned with the failure, blanks included,
    // while the message quotes it trimmed.
    QTest::newRow("no digits") << L { framed(" ST,GS,kg ") } << false << 0.0
                               << u"Failed to parse weight from: \"ST,GS,kg\""_s << u" ST,GS,kg "_s;
    // Four hundred nines match as a number but exceed the largest double, about 1.8e308, so the
    // conversion fails and gives a different error from a packet without digits.
    QTest::newRow("number too large") << L { framed(QByteArray(400, '9').prepend("S ").constData()) } << false << 0.0
                                      << u"Parse error: cannot convert "_s + QString(400, u'9')
                                      << u"S "_s + QString(400, u'9');
    // 1000 and 25 bytes make 1025, one more than the buffer may hold.
    QTest::newRow("1025 bytes without a packet")
        << L { QByteArray(1000, 'x'), QByteArray(25, 'y') } << false << 0.0 << u"Buffer overflow"_s << u"-"_s;
    // Two marker bytes and 1023 fives again make 1025: a packet that has begun gets no extra room.
    QTest::newRow("a start without an end overflows")
        << L { QByteArray("\x01\x02", 2) + QByteArray(1023, '5') } << false << 0.0 << u"Buffer overflow"_s << u"-"_s;
    // The first chunk is 5 + 1017 = 1022 bytes and the end marker brings it to 1024, the most that
    // is still accepted. Together with the 1025-byte rows this fixes the limit exactly.
    QTest::newRow("1024 bytes then a packet end")
        << L { QByteArray("\x01\x02S 1", 5) + QByteArray(1017, ' '), QByteArray("\x03\x04", 2) } << true << 1.0
        << u"Stable"_s << u"S 1"_s + QString(1017, u' ');
}

void TestWeightScale::packets()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(bool, success);
    QFETCH(double, weight);
    QFETCH(QString, status);
    QFETCH(QString, raw);

    WeightChunkSource source;
    WeightPacketReader reader(source);
    // Comes before the first chunk is emitted, because a Qt signal is not kept for a receiver that
    // connects later.
    reader.start();
    for (const QByteArray &chunk : chunks)
        Q_EMIT source.chunkReceived(chunk);
    // Chunks after the packet was taken are not looked at.
    Q_EMIT source.chunkReceived(framed("S 99"));
    const std::optional<WeightResult> result = finish(reader.result());
    QVERIFY(result);
    QCOMPARE(result->success, success);
    QCOMPARE(result->weight, weight);
    // The status column holds the status of a good reading or the error of a failed one, and the
    // result must carry just one of the two.
    if (success) {
        QCOMPARE(result->status, std::optional<QString>(status));
        QVERIFY(!result->error);
    } else {
        QCOMPARE(result->error, std::optional<QString>(status));
        QVERIFY(!result->status);
    }
    QCOMPARE(result->rawData, raw == u"-" ? std::nullopt : std::optional<QString>(raw));
    // The reading is kept: asking again gives the same one, not an emptied copy.
    const std::optional<WeightResult> again = finish(reader.result());
    QVERIFY(again);
    QCOMPARE(again->status, result->status);
    QCOMPARE(again->error, result->error);
    QCOMPARE(again->rawData, result->rawData);
}

void TestWeightScale::silentPortTimesOut_data()
{
    QTest::addColumn<bool>("bytesKeepComing");
    QTest::newRow("silent") << false;
    QTest::newRow("bytes without a packet") << true;
}

void TestWeightScale::silentPortTimesOut()
{
    QFETCH(bool, bytesKeepComing);
    WeightChunkSource source;
    WeightPacketReader reader(source);
    QTimer noise;
    noise.setInterval(100);
    // Every chunk is a 01 followed by an x, so a start marker never forms. At two bytes every 100
    // ms about 40 arrive within the limit, far too few to overflow the buffer, which leaves the
    // time-out as the only way to end.
    connect(&noise, &QTimer::timeout, &source, [&source] { Q_EMIT source.chunkReceived("\x01x"); });
    QElapsedTimer clock;
    // Started before the reader, so the measured time cannot come out shorter than the reader's
    // own wait. In the noisy row, a limit that began again with each chunk would never run out.
    clock.start();
    reader.start();
    if (bytesKeepComing)
        noise.start();
    const std::optional<WeightResult> result = finish(reader.result());
    QVERIFY(result);
    QVERIFY2(clock.elapsed() > 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(result->error, std::optional<QString>(u"Read timeout"_s));
    QVERIFY(!result->success);
    QVERIFY(!storetest::linesStartingWith(u"⏱️ Read timeout after 2."_s).isEmpty());
}

void TestWeightScale::readerFailureAndEnd()
{
    {
        WeightChunkSource source;
        WeightPacketReader reader(source);
        reader.start();
        // Half a packet, then a failure, then the end of the stream: the first cause stands, and
        // the later end does not turn it into a missing packet.
        Q_EMIT source.chunkReceived("\x01\x02S 1");
        Q_EMIT source.readFailed(u"Input/output error"_s);
        Q_EMIT source.streamEnded();
        const auto result = finish(reader.result());
        QCOMPARE(result->error, std::optional<QString>(u"Read error: Input/output error"_s));
        QVERIFY(reader.isFinished());
        // finish() needs a task with a value, so the wait for the source's end is wrapped in one
        // that returns true. If the end were never noticed, the optional would stay empty and the
        // check would fail.
        QVERIFY(finish([](WeightPacketReader *r) -> QCoro::Task<bool> {
            co_await r->sourceEnd();
            co_return true;
        }(&reader)));
    }
    {
        WeightChunkSource source;
        WeightPacketReader reader(source);
        reader.start();
        Q_EMIT source.chunkReceived("\x01\x02S 1");
        // The stream ends here without a read error, so the unfinished packet itself is reported.
        Q_EMIT source.streamEnded();
        const auto result = finish(reader.result());
        QCOMPARE(result->error, std::optional<QString>(u"No complete packet received"_s));
    }
}

void TestWeightScale::providerOffSwitchAndStore()
{
    // Clears what an earlier test may have stored, so the new provider has to start from the
    // defaults.
    PreferenceStore::remove(StorageService::Keys::weightScaleConfig);
    WeightScaleService::setFactory([] { return std::make_unique<CountingDriver>(); });
    WeightScaleProvider provider;
    QCOMPARE(provider.config(), WeightScaleConfig());
    QVERIFY(!provider.isLoading());

    // Switched off (valid or not): answered at once, no driver asked.
    CountingDriver::reads = 0;
    // The default record is valid and merely switched off; the one saved below is switched on but
    // has 9 data bits. Both give the same error, and the count of 0 shows that the driver was
    // never reached.
    std::optional<WeightResult> off = finish(provider.readWeight());
    QCOMPARE(off->error, std::optional<QString>(u"Scale is not enabled or configured properly"_s));
    WeightScaleConfig broken;
    broken.enabled = true;
    broken.dataBits = 9;
    // Saving does not check the record: an invalid one is stored and reported as a success, and is
    // only turned away when a reading is asked for.
    QVERIFY(*finish(provider.saveConfig(broken)));
    off = finish(provider.readWeight());
    QCOMPARE(off->error, std::optional<QString>(u"Scale is not enabled or configured properly"_s));
    QCOMPARE(CountingDriver::reads, 0);

    // The port test uses the record it is given, not the saved one, and flips the flag around.
    WeightScaleConfig other;
    other.comPort = u"COM12"_s;
    QSignalSpy changes(&provider, &core::ChangeNotifier::changed);
    const auto tested = finish(provider.testConnection(other));
    QCOMPARE(tested->port, std::optional<QString>(u"COM12"_s));
    // One notification when the testing flag goes up and one when it comes down.
    QCOMPARE(changes.size(), 2);
    QVERIFY(!provider.isTesting());

    // A store that fails: false, the record in force and no notification.
    WeightScaleConfig on;
    on.enabled = true;
    changes.clear();
    // Throws on writes only, so reading still works. The exception must end inside saveConfig()
    // and come out as false.
    PreferenceStore::setFailureHook([](PreferenceStore::Operation op, const QString &) {
        if (op == PreferenceStore::Operation::Write)
            throw std::runtime_error("disk full");
    });
    QCOMPARE(finish(provider.saveConfig(on)), std::optional<bool>(false));
    // Taken out before the checks, so that a failing check cannot leave the store broken for the
    // tests that follow.
    PreferenceStore::setFailureHook({});
    // The record saved before the failure is still in force, so the new one is not taken over
    // until the store has accepted it.
    QCOMPARE(provider.config(), broken);
    QCOMPARE(changes.size(), 0);

    QVERIFY(*finish(provider.saveConfig(on)));
    QCOMPARE(changes.size(), 1);
    const auto read = finish(provider.readWeight());
    QVERIFY(read->success);
    QCOMPARE(CountingDriver::reads, 1);
    // Puts the usual driver back. The pseudo-terminal test also reads through a provider and would
    // otherwise get the fixed 1.5 from the counting driver.
    WeightScaleService::setFactory({});
}

void TestWeightScale::restartKeepsTheScaleOn()
{
    WeightScaleConfig stored;
    stored.comPort = u"COM21"_s;
    stored.enabled = true;
    // Written past the provider, as a previous run would have left it. The provider created next
    // must have the record in force without any call to load it.
    PreferenceStore::setValue(StorageService::Keys::weightScaleConfig, stored.toJsonString());
    WeightScaleProvider provider;
    QCOMPARE(provider.config(), stored);
    QVERIFY(provider.config().isActive());

    PreferenceStore::setValue(StorageService::Keys::weightScaleConfig, u""_s);
    // loadConfig() replaces the record in force with what the store holds now, so the switched-on
    // setting from above must not survive in the same provider.
    QVERIFY(!finish([](WeightScaleProvider *p) -> QCoro::Task<bool> {
        co_await p->loadConfig();
        co_return p->config().enabled;
    }(&provider))
                 .value());

    // Here every store operation throws, reads included, while the provider is being built. It
    // must still come up with the defaults and with its loading flag down.
    PreferenceStore::setFailureHook(
        [](PreferenceStore::Operation, const QString &) { throw std::runtime_error("locked"); });
    WeightScaleProvider failing;
    PreferenceStore::setFailureHook({});
    QCOMPARE(failing.config(), WeightScaleConfig());
    QVERIFY(!failing.isLoading());
}

void TestWeightScale::ptyScaleReadsThroughLibserialport()
{
    scaletest::PtyScale scale;
    if (!scale.available())
        QSKIP("socat is not installed");
    // socat creates its two links some time after it starts, so the test waits for them.
    QVERIFY(waitFor([&] { return scale.ready(); }));

    WeightScaleConfig config;
    config.comPort = scale.portPath();
    config.enabled = true;
    WeightScaleServiceDesktop driver;

    // No packet has been set yet, so this passes only if the connection test needs an open port
    // and not a reading.
    const auto tested = finish(driver.testConnection(config));
    QVERIFY2(tested->success, qPrintable(tested->message));
    QCOMPARE(tested->message, u"Successfully connected to "_s + config.comPort);

    // The scale repeats its packet; a reading takes one whole packet whatever it joined in.
    scale.setPacket(QByteArray("\x03\x04", 2) + framed("S +0001.235 kg"));
    std::optional<WeightResult> result = finish(driver.readWeight(config));
    QVERIFY2(result->success, qPrintable(result->toString()));
    QCOMPARE(result->weight, 1.235);
    QCOMPARE(result->status, std::optional<QString>(u"Stable"_s));

    // The port was closed: the next reading opens it again and sees the scale's new packet.
    scale.setPacket(framed("U -0.5 kg"));
    // Packets sent before the change may still be waiting in the terminal, so a reading can return
    // the old 1.235. It is repeated until the new weight comes through.
    QVERIFY(waitFor([&] {
        result = finish(driver.readWeight(config));
        return result->success && result->weight == -0.5;
    }));
    QCOMPARE(result->status, std::optional<QString>(u"Unstable"_s));

    // A scale that falls silent: the reading ends at the limit, and the port is free again.
    scale.silence();
    // Left-over packets can still satisfy a reading after the scale falls silent. Only one that
    // ran the full two seconds and timed out counts.
    QVERIFY(waitFor([&] {
        QElapsedTimer clock;
        clock.start();
        result = finish(driver.readWeight(config));
        return result->error == std::optional<QString>(u"Read timeout"_s) && clock.elapsed() >= 2000;
    }));
    // Succeeds only if the reading that timed out has let go of the port.
    QVERIFY(finish(driver.testConnection(config))->success);

    // Through the facade and the holder, as the counter asks.
    scale.setPacket(framed("S 2.000"));
    WeightScaleProvider provider;
    QVERIFY(*finish(provider.saveConfig(config)));
    QVERIFY(waitFor([&] {
        result = finish(provider.readWeight());
        return result->success && result->weight == 2.0;
    }));
}

void TestWeightScale::ptyFailures()
{
    // A path inside the test's own folder that nothing creates, so opening it has to fail.
    const QString missing = m_stores.folder.filePath(u"no-such-tty"_s);
    WeightScaleConfig config;
    config.comPort = missing;
    config.enabled = true;
    WeightScaleServiceDesktop driver;
    const auto result = finish(driver.readWeight(config));
    QVERIFY(!result->success);
    // The error is built as the port, the reason and a number, in the form "Failed to open port
    // <path>: <reason> (code: <n>)". The connection test below words it without "port" and returns
    // the port in a field of its own.
    QVERIFY2(result->error->startsWith(u"Failed to open port "_s + missing + u": "_s), qPrintable(*result->error));
    QVERIFY2(result->error->endsWith(u")"_s) && result->error->contains(u" (code: "_s), qPrintable(*result->error));
    QVERIFY(!QFileInfo::exists(missing));

    const auto tested = finish(driver.testConnection(config));
    QVERIFY(!tested->success);
    QVERIFY(tested->message.startsWith(u"Failed to open "_s + missing + u": "_s));
    QCOMPARE(tested->port, std::optional<QString>(missing));

    // The port is still the missing one, yet the error is about the configuration: the record is
    // checked before any attempt to open the port.
    config.stopBits = 3;
    QCOMPARE(finish(driver.readWeight(config))->error, std::optional<QString>(u"Invalid scale configuration"_s));

    // The parity names the library knows, and the per-wait time-out that never becomes 0.
    QCOMPARE(WeightScaleServiceDesktop::_convertParity(u"EVEN"_s), int(SP_PARITY_EVEN));
    QCOMPARE(WeightScaleServiceDesktop::_convertParity(u"odd"_s), int(SP_PARITY_ODD));
    QCOMPARE(WeightScaleServiceDesktop::_convertParity(u"Mark"_s), int(SP_PARITY_MARK));
    QCOMPARE(WeightScaleServiceDesktop::_convertParity(u"space"_s), int(SP_PARITY_SPACE));
    // An unknown name falls back to no parity here, although the configuration rules refuse such a
    // record.
    QCOMPARE(WeightScaleServiceDesktop::_convertParity(u"bogus"_s), int(SP_PARITY_NONE));
    QCOMPARE(WeightScaleServiceDesktop::waitMilliseconds(0.1), 100);
    // 0.0004 s is 0.4 ms and would round down to 0, which libserialport's blocking calls take as
    // waiting without limit, so the result is held at 1 or more.
    QCOMPARE(WeightScaleServiceDesktop::waitMilliseconds(0.0004), 1);
}

// Runs the tests under a QCoreApplication: the timers, processes and coroutines get their event
// loop without needing a display.
QTEST_GUILESS_MAIN(TestWeightScale)
#include "tst_weight_scale.moc"
