// The rules the back-office pages' state objects keep, without a window or a server: where an
// uploaded logo lies, which operating-system printer is chosen, when a Bluetooth scan may run,
// the database wipe's typed phrase, and the VAT of the A4 page's sample sale.
#include "providers/settings/a4_receipt_settings_state.h"
#include "providers/settings/database_management_state.h"
#include "providers/settings/printer_channel_state.h"
#include "providers/settings/settings_page_state.h"
#include "providers/settings/system_printer_choice.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using Printers = QList<SystemPrinterChoice::SystemPrinter>;

class TestViewStates final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected value has three forms: an address, an empty text for an upload accepted without
    // an address, and no value for a refusal. Merging the last two would hide a failed upload.
    void uploadedLogoAddress_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<std::optional<QString>>("address");
        // The two fields differ, so the row shows which one is preferred when both are present.
        const QJsonObject both { { u"variable_value"_s, u"/u/logo.png"_s }, { u"logo_url"_s, u"/old.png"_s } };
        QTest::newRow("stored value wins")
            << QJsonObject { { u"success"_s, true }, { u"data"_s, both } } << std::optional<QString>(u"/u/logo.png"_s);
        QTest::newRow("older server's field")
            << QJsonObject { { u"success"_s, true }, { u"data"_s, QJsonObject { { u"logo_url"_s, u"/l.png"_s } } } }
            << std::optional<QString>(u"/l.png"_s);
        QTest::newRow("success without data")
            << QJsonObject { { u"success"_s, true } } << std::optional<QString>(QString());
        QTest::newRow("refused") << QJsonObject { { u"success"_s, false }, { u"data"_s, both } }
                                 << std::optional<QString>();
        // Only a JSON true counts as success; the text "true" is treated as a refusal even though
        // the data holds an address.
        QTest::newRow("success as text") << QJsonObject { { u"success"_s, u"true"_s }, { u"data"_s, both } }
                                         << std::optional<QString>();
        QTest::newRow("no success field") << QJsonObject { { u"data"_s, both } } << std::optional<QString>();
    }
    void uploadedLogoAddress()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(std::optional<QString>, address);
        QCOMPARE(SettingsPageState::uploadedLogoAddress(reply), address);
    }

    // An earlier choice comes first, then the first printer marked as default, then the first
    // listed.
    void chosenSystemPrinter_data()
    {
        QTest::addColumn<Printers>("printers");
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<std::optional<QString>>("chosen");
        // Two defaults, neither of them first in the list, tell "first default" (B) apart from
        // "first listed" (A) and "last default" (C).
        const Printers withDefault { { u"A"_s, false }, { u"B"_s, true }, { u"C"_s, true } };
        const Printers noDefault { { u"A"_s, false }, { u"B"_s, false } };
        QTest::newRow("first default") << withDefault << std::optional<QString>() << std::optional<QString>(u"B"_s);
        QTest::newRow("first without default")
            << noDefault << std::optional<QString>() << std::optional<QString>(u"A"_s);
        QTest::newRow("choice kept") << withDefault << std::optional<QString>(u"C"_s) << std::optional<QString>(u"C"_s);
        // A printer that is missing from the list stays chosen and is not silently replaced by A.
        QTest::newRow("choice no longer listed kept")
            << noDefault << std::optional<QString>(u"Gone"_s) << std::optional<QString>(u"Gone"_s);
        QTest::newRow("none listed") << Printers {} << std::optional<QString>() << std::optional<QString>();
    }
    void chosenSystemPrinter()
    {
        QFETCH(Printers, printers);
        QFETCH(std::optional<QString>, selected);
        QFETCH(std::optional<QString>, chosen);
        QCOMPARE(SystemPrinterChoice::chosen(printers, selected), chosen);
    }

    void bluetoothPermissions_data()
    {
        QTest::addColumn<QList<bool>>("granted");
        QTest::addColumn<bool>("refused");
        QTest::newRow("all granted") << QList<bool> { true, true, true } << false;
        QTest::newRow("location refused") << QList<bool> { true, true, false } << true;
        // Every answer given is true, yet the third is missing, so the answers have to be counted
        // as well as checked.
        QTest::newRow("answer too short") << QList<bool> { true, true } << true;
        QTest::newRow("no answer") << QList<bool> {} << true;
    }
    void bluetoothPermissions()
    {
        QFETCH(QList<bool>, granted);
        QFETCH(bool, refused);
        // The rows are written for three permissions. With a fourth, three grants would be too
        // short an answer.
        QCOMPARE(PrinterChannelState::bluetoothPermissions().size(), 3);
        const std::optional<QString> error = PrinterChannelState::permissionError(granted);
        QCOMPARE(error.has_value(), refused);
        if (error)
            QVERIFY(!error->isEmpty());
    }

    void nothingFoundTexts()
    {
        QVERIFY(PrinterChannelState::nothingFoundText(PrinterConnectionType::bluetooth).contains(u"Bluetooth"_s));
        QVERIFY(PrinterChannelState::nothingFoundText(PrinterConnectionType::usb).contains(u"USB"_s));
    }

    void resetPhrase_data()
    {
        // The phrase is taken from the state object, so its wording can change without touching
        // the rows.
        const QString phrase = DatabaseManagementState::resetPhrase();
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exact") << phrase << true;
        // If lowering the case changes nothing, the text is the phrase itself and must be
        // accepted, so the expectation is worked out instead of fixed.
        QTest::newRow("other case") << phrase.toLower() << (phrase.toLower() == phrase);
        // Blanks are not trimmed: the typed text must equal the phrase exactly.
        QTest::newRow("trailing blank") << phrase + u' ' << false;
        QTest::newRow("leading blank") << u' ' + phrase << false;
        QTest::newRow("cut short") << phrase.chopped(1) << false;
        QTest::newRow("empty") << QString() << false;
    }
    void resetPhrase()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // With an empty phrase, an empty entry would be enough to confirm the wipe.
        QVERIFY(!DatabaseManagementState::resetPhrase().isEmpty());
        QCOMPARE(DatabaseManagementState::isResetPhrase(typed), accepted);
    }

    void sampleSale_data()
    {
        QTest::addColumn<double>("vatRate");
        QTest::addColumn<double>("tax");
        // 55 × 2 + 35 + 480 × 0.5 = 385, VAT included: 385 × 7 / 107 = 25.186…
        QTest::newRow("7 %") << 7.0 << 25.19;
        QTest::newRow("no VAT") << 0.0 << 0.0;
        // A rate below zero gives no tax, not a negative one.
        QTest::newRow("negative rate") << -7.0 << 0.0;
    }
    // VAT is contained in the prices, so the total and subtotal stay 385 whatever the rate and
    // only the tax changes.
    void sampleSale()
    {
        QFETCH(double, vatRate);
        QFETCH(double, tax);
        const Sale sale = A4ReceiptSettingsState::sampleSale(vatRate);
        QCOMPARE(sale.items.size(), 3);
        QCOMPARE(sale.total, 385.0);
        QCOMPARE(sale.subtotal, 385.0);
        // The comparison is too tight to take 25.186… for 25.19, so sampleSale() itself has to
        // round to two decimals.
        QCOMPARE(sale.tax, tax);
        // Change of 115 fits 500 handed over for 385, while the payment below records the sale's
        // total and not the 500.
        QCOMPARE(sale.changeAmount, 115.0);
        QCOMPARE(sale.payments.size(), 1);
        QCOMPARE(sale.payments.constFirst().amount, sale.total);
        // The third item is the one sold by weight, the half unit at 480 in the sum above.
        QVERIFY(sale.items.at(2).isWeight);
    }
};

QTEST_GUILESS_MAIN(TestViewStates)
#include "tst_view_states.moc"
