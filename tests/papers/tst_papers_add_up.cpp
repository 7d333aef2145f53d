// Baskets sold against the stand-in shop, and every paper the program prints of each read back the
// way a user reads it: the thermal receipt (the reprint prints the same) from its renderer, the A4
// receipt and the tax invoice as PDFs through pdftotext, the dot-matrix form from its layout and
// the sale detail from its labels. Each must hold, to the satang: subtotal + VAT = total,
// payments − change = total, and the lines less the discounts (with the VAT a shop adds on top of
// its prices) = total; and equal the record. Refunds in steps, a pay-later sale with its debt
// invoice and payment receipt, and a shift's reports and printed summary are read the same way.
#include "../api/api_test_support.h"
#include "../common/printed_pictures.h"
#include "../common/standin_session.h"
#include "core/app_scope.h"
#include "models/dotmatrix/dot_matrix_config.h"
#include "printing/a4_receipt_layout.h"
#include "printing/dot_matrix_layout.h"
#include "printing/print_fonts.h"
#include "printing/receipt_widget.h"
#include "printing/shift_summary_widget.h"
#include "providers/debts/debt_print_records.h"
#include "providers/login/auth_provider.h"
#include "providers/sales/refund_state.h"
#include "providers/sales/sale_receipt.h"
#include "providers/sales/sale_reprint.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "routes/shift_sales.h"
#include "screens/sales/sale_detail_sections.h"
#include "services/debts/debt_service.h"
#include "services/printing/receipt_pdf_service.h"
#include "services/printing/receipt_renderer_service.h"
#include "services/shifts/shift_service.h"
#include "services/storage/cache_manager.h"
#include "shell/app_objects.h"
#include "standin_server.h"
#include "store_fixture.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kCash = 1;
constexpr qint64 kTransfer = 2;
constexpr qint64 kPayLater = -1; // the shop's pay-later method, whatever its id

struct Line
{
    qint64 productId;
    double quantity;
    double price;
    bool weighed = false;
    double perCarton = 0; // a carton line: its pieces
};

struct Basket
{
    bool inclusive = true;
    QList<Line> lines;
    double amountOff = 0; // a bill discount in baht
    double percentOff = 0; // a percentage of the bill, rounded once to the satang
    QList<std::pair<qint64, double>> paid; // method, amount
    // The worked figures: subtotal, VAT, total, change (all negative for none).
    QList<double> worked = {};
    QList<double> refundSteps = {}; // quantities of the first line refunded, step by step
    bool payDebt = false; // the pay-later sale paid back in full
};

// A paper's figures in satang.
struct Figures
{
    qint64 subtotal = 0;
    qint64 vat = 0;
    qint64 total = 0;
    qint64 paid = 0;
    qint64 change = 0;
};

qint64 satangOfText(const QString &text)
{
    QString digits = text;
    digits.remove(u',');
    digits.remove(QChar(0x0E3F));
    bool ok = false;
    const double value = digits.trimmed().toDouble(&ok);
    return ok ? numfmt::toSatang(value) : std::numeric_limits<qint64>::min();
}

bool isAmount(const QString &text)
{
    static const QRegularExpression form(u"^-?฿?-?[\\d,]+\\.\\d\\d$"_s);
    return form.match(text.trimmed()).hasMatch();
}

// The thermal receipt's rows from its renderer: subtotal, the VAT row, the total, then the
// payments and the change.
Figures thermalFigures(
    const ReceiptContent &receipt, QStringList *methods = nullptr, const PrintSettings &settings = PrintSettings())
{
    const QStringList texts = ReceiptWidget(receipt, settings).build().texts();
    Figures out;
    const qsizetype from = texts.indexOf(u"ยอดรวม"_s);
    if (from < 0 || from + 1 >= texts.size())
        return out;
    out.subtotal = satangOfText(texts.at(from + 1));
    for (qsizetype i = from + 2; i + 1 < texts.size(); ++i) {
        if (texts.at(i).startsWith(u"ภาษีมูลค่าเพิ่ม"_s))
            out.vat = satangOfText(texts.at(i + 1));
        if (texts.at(i) != u"รวมทั้งสิ้น"_s)
            continue;
        out.total = satangOfText(texts.at(i + 1));
        for (qsizetype j = i + 2; j + 1 < texts.size() && isAmount(texts.at(j + 1)); j += 2) {
            if (texts.at(j) == u"แต้มสะสมที่ได้รับ"_s)
                break;
            if (texts.at(j) == u"เงินทอน"_s) {
                out.change = satangOfText(texts.at(j + 1));
                continue;
            }
            out.paid += satangOfText(texts.at(j + 1));
            if (methods)
                methods->append(texts.at(j));
        }
        break;
    }
    return out;
}

// pdftotext's text of a PDF, blanks made one; empty when it failed.
QString popplerText(const QByteArray &pdf)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(u"paper.pdf"_s);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size())
        return QString();
    out.close();
    QProcess reader;
    reader.start(u"pdftotext"_s, { u"-enc"_s, u"UTF-8"_s, u"-layout"_s, file, u"-"_s });
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return QString();
    static const QRegularExpression blanks(u"\\s+"_s);
    return QString::fromUtf8(reader.readAllStandardOutput()).replace(blanks, u" "_s);
}

// The amount printed after `label` in pdftotext's text; none when the label is not there.
std::optional<qint64> amountAfter(const QString &text, const QString &label)
{
    const qsizetype at = text.indexOf(label);
    if (at < 0)
        return std::nullopt;
    static const QRegularExpression number(u"^\\s*(-\\s*)?฿?(-?[\\d,]+\\.\\d\\d)"_s);
    const QRegularExpressionMatch match = number.match(text.mid(at + label.size()));
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 value = satangOfText(match.captured(2));
    return match.capturedLength(1) > 0 ? -value : value;
}

Figures a4Figures(const QString &text)
{
    Figures out;
    out.subtotal = amountAfter(text, u"ยอดรวม:"_s).value_or(-1);
    out.vat = amountAfter(text, a4receipt::vatLabel(7)).value_or(0);
    out.total = amountAfter(text, u"ยอดรวมทั้งสิ้น:"_s).value_or(-1);
    out.paid = amountAfter(text, u"รับเงิน:"_s).value_or(out.total);
    out.change = amountAfter(text, u"เงินทอน:"_s).value_or(0);
    return out;
}

// The dot-matrix form's rows, from its layout (the form prints values without labels).
Figures dotMatrixFigures(const Sale &sale)
{
    DotMatrixData data;
    data.config = DotMatrixConfig::defaultConfig();
    data.sale = sale;
    data.vatRate = 7;
    data.families = PrintFonts::familiesFor(u"NotoSansThai"_s);
    Figures out;
    out.paid = -1;
    for (const DotMatrixPage &page : dotmatrix::layOut(data)) {
        for (const DotMatrixItem &item : page.items) {
            if (item.field == u"subtotal")
                out.subtotal = satangOfText(item.text);
            else if (item.field == u"tax")
                out.vat = satangOfText(item.text);
            else if (item.field == u"grandTotal")
                out.total = satangOfText(item.text);
        }
    }
    return out;
}

// The sale detail's summary card: label, then amount, row by row.
QStringList saleDetailTexts(const Sale &sale)
{
    QWidget parent;
    QWidget *card = saledetail::summary(sale, 7, &parent);
    QStringList texts;
    for (const QLabel *label : card->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

qint64 rowAfter(const QStringList &texts, const QString &label)
{
    const qsizetype at = texts.indexOf(label);
    return at >= 0 && at + 1 < texts.size() ? satangOfText(texts.at(at + 1)) : std::numeric_limits<qint64>::min();
}

// What the lines come to before the discounts, as the shop charges them: with prices that
// exclude VAT each taxed line's VAT, rounded per line, is added.
qint64 linesCharged(const Sale &sale, bool inclusive)
{
    qint64 sum = 0;
    for (const CartItem &line : sale.items) {
        const double amount = line.price * line.quantity;
        sum += numfmt::toSatang(amount);
        if (!inclusive && line.useTax)
            sum += numfmt::toSatang(amount * 0.07);
    }
    return sum;
}

QString assetRoot()
{
    return qEnvironmentVariable("ORDELO_DATA_DIR");
}

} // namespace

Q_DECLARE_METATYPE(Basket)

class TestPapersAddUp final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<storetest::StoreFixture> m_stores;
    std::unique_ptr<standin::StandinServer> m_shop;
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<CacheContext> m_cache;
    qint64 m_payLater = 0;
    qint64 m_shownSubtotal = 0; // the sale detail's subtotal row of the last bill checked

    CartProvider &cart() const { return m_scope->get<CartProvider>(); }
    SettingsProvider &shop() const { return m_scope->get<SettingsProvider>(); }

    void setShopSetting(const QString &name, const QString &value)
    {
        QSqlQuery query(m_shop->database());
        query.prepare(u"DELETE FROM shop_settings WHERE variable_name = ?"_s);
        query.addBindValue(name);
        QVERIFY(query.exec());
        query.prepare(u"INSERT INTO shop_settings (variable_name, variable_value) VALUES (?, ?)"_s);
        query.addBindValue(name);
        query.addBindValue(value);
        QVERIFY(query.exec());
    }

    qint64 methodOf(qint64 method) const { return method == kPayLater ? m_payLater : method; }

    // Rings the basket up and records it; the record.
    QJsonObject sell(const Basket &basket, std::optional<qint64> shiftId = std::nullopt)
    {
        setShopSetting(u"price_includes_tax"_s, basket.inclusive ? u"true"_s : u"false"_s);
        setShopSetting(u"vat_rate"_s, u"7"_s);
        if (!tasktest::run(shop().loadSettings(true)).done)
            return {};
        for (const Line &line : basket.lines) {
            CartItem item;
            item.productId = line.productId;
            item.productName = u"สินค้า "_s + QString::number(line.productId);
            item.price = line.price;
            item.quantity = line.quantity;
            item.useTax = true;
            item.isWeight = line.weighed;
            if (line.perCarton > 0) {
                item.packagingId = 1;
                item.packagingName = u"ลัง"_s;
                item.pricePerPackage = line.price;
                item.quantityPerPackage = line.perCarton;
            }
            cart().items().append(item);
        }
        if (!tasktest::run(cart().recalculateCartImmediate(false)).done)
            return {};
        if (basket.amountOff > 0)
            cart().addAmountDiscount(basket.amountOff);
        if (basket.percentOff > 0)
            cart().addPercentageDiscount(basket.percentOff);
        double received = 0;
        for (const auto &[method, amount] : basket.paid) {
            if (method == kPayLater) {
                Customer customer;
                customer.id = 1;
                customer.name = u"ลูกค้า"_s;
                tasktest::run(cart().selectCustomer(customer));
                cart().setDebtDueDate(u"2027-01-31"_s);
            }
            cart().addPayment(methodOf(method), method == kCash ? u"เงินสด"_s : u"อื่น"_s, amount);
            received += amount;
        }
        cart().setReceivedAmount(received);
        const auto sold = tasktest::run(cart().completeSale(shiftId), 30000);
        if (!sold.value || !*sold.value) {
            qWarning() << "not sold:" << cart().errorMessage().value_or(QString());
            return {};
        }
        return standintest::lastRecord(*m_shop, u"INV"_s);
    }

    QByteArray a4Pdf(const Sale &sale, bool invoice) const
    {
        const ReceiptPdfService service(assetRoot());
        ReceiptPdfOptions options;
        options.isInvoice = invoice;
        const auto pdf = tasktest::run(
            service.generateReceiptPdf(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 7,
                std::nullopt, sale, u"12 ถนนสุขุมวิท"_s, u"ร้านออร์เดโล่"_s, u"02-123-4567"_s, u"0105550000001"_s, options),
            30000);
        return pdf.value.value_or(QByteArray());
    }

    // Every paper of a recorded sale (or refund bill) against the record and the relations.
    void checkPapers(const QJsonObject &record, bool inclusive, const QList<double> &worked)
    {
        const Sale sale = Sale::fromJson(record);
        const qint64 total = numfmt::toSatang(sale.total);
        const qint64 tax = numfmt::toSatang(sale.tax);
        qint64 payments = 0;
        for (const Payment &payment : sale.payments)
            payments += numfmt::toSatang(payment.amount);
        const qint64 change = numfmt::toSatang(sale.changeAmount);
        // The record itself: what the lines, discounts and payments come to (a refund's payments
        // are the money paid back).
        QCOMPARE((sale.isRefund ? -payments : payments) - change, total);
        if (!sale.isRefund)
            QCOMPARE(linesCharged(sale, inclusive) - numfmt::toSatang(sale.totalDiscount()), total);

        // What does not hold on a paper, one text each.
        QStringList faults;
        const auto holds = [&](const Figures &paper, const QString &name, bool withPayments) {
            const auto same = [&](qint64 seen, qint64 expected, const QString &what) {
                if (seen != expected)
                    faults << name + u": "_s + what + u" "_s + QString::number(seen) + u" instead of "_s
                            + QString::number(expected);
            };
            same(paper.subtotal + paper.vat, paper.total, u"subtotal + VAT"_s);
            same(paper.total, total, u"total"_s);
            same(paper.vat, tax, u"VAT"_s);
            if (withPayments)
                same(paper.paid - paper.change, paper.total, u"payments − change"_s);
            if (!worked.isEmpty()) {
                same(paper.subtotal, numfmt::toSatang(worked.at(0)), u"the worked subtotal"_s);
                same(paper.vat, numfmt::toSatang(worked.at(1)), u"the worked VAT"_s);
                same(paper.total, numfmt::toSatang(worked.at(2)), u"the worked total"_s);
                if (withPayments)
                    same(paper.change, numfmt::toSatang(worked.at(3)), u"the worked change"_s);
            }
        };

        QStringList methods;
        const ReceiptContent content = SaleReceipt::build(sale, shop(), QDateTime::currentDateTime());
        holds(thermalFigures(content, &methods), u"thermal receipt"_s, true);
        for (const QString &method : std::as_const(methods))
            QVERIFY2(!method.trimmed().isEmpty(), "a payment line without its method");
        // On 58 mm paper too, every label whole (the double-size total's among them).
        holds(thermalFigures(content, nullptr, PrintSettings().copyWith({ .paperWidthMm = 58 })), u"58 mm receipt"_s,
            true);

        const QByteArray receiptPdf = a4Pdf(sale, false);
        const QString receipt = popplerText(receiptPdf);
        // The papers as a person looks at them: the 58 mm strip (the head's 384 dots) and the A4.
        const QImage strip
            = ReceiptRendererService::drawReceipt(content, PrintSettings().copyWith({ .paperWidthMm = 58 }), {});
        QCOMPARE(strip.width(), 384);
        const QString name = printedpictures::outputFolder() + u"/papers-"_s
            + QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(u"[^A-Za-z0-9]+"_s), u"-"_s)
            + u'-' + sale.billNumber.value_or(QString());
        strip.save(name + u".png"_s);
        QFile saved(name + u".pdf"_s);
        if (saved.open(QIODevice::WriteOnly))
            saved.write(receiptPdf);
        QVERIFY2(!receipt.isEmpty(), "pdftotext read nothing");
        // Pay later prints no money received; the invoice none at all.
        holds(a4Figures(receipt), u"A4 receipt"_s, !sale.isDebt);
        if (sale.isRefund) {
            for (const Payment &payment : sale.payments)
                QVERIFY2(receipt.contains(u"ชำระ: "_s + payment.methodName), qPrintable(receipt));
        }
        holds(a4Figures(popplerText(a4Pdf(sale, true))), u"A4 tax invoice"_s, false);
        holds(dotMatrixFigures(sale), u"dot-matrix form"_s, false);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));

        // The sale detail's rows read subtotal − discounts + VAT = total (a refund bill's
        // discounts, what it gives back less, are added to its negative subtotal).
        const QStringList detail = saleDetailTexts(sale);
        const qint64 shownSubtotal = rowAfter(detail, u"ยอดรวม"_s);
        const qint64 shownTax = rowAfter(detail, u"ภาษี (7%)"_s);
        const qint64 shownTotal = rowAfter(detail, u"รวม"_s);
        const qint64 shownDiscount = sale.hasDiscount ? rowAfter(detail, u"รวมส่วนลด"_s) : 0;
        QVERIFY2(shownTotal == total, qPrintable(detail.join(u" | "_s)));
        QCOMPARE(shownTax, tax);
        QCOMPARE(shownSubtotal + (sale.isRefund ? shownDiscount : -shownDiscount) + shownTax, shownTotal);
        m_shownSubtotal = shownSubtotal;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(), "pdftotext (poppler-utils) is needed");
        PrintFonts::load(assetRoot());
    }
    void init()
    {
        m_stores = std::make_unique<storetest::StoreFixture>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(standintest::startAndPoint(*m_shop, u"demo"_s), qPrintable(m_shop->errorString()));
        QSqlQuery query(m_shop->database());
        QVERIFY(query.exec(u"UPDATE products SET use_tax = 1, is_weight = 0 WHERE id IN (1, 2, 3)"_s));
        QVERIFY(query.exec(u"UPDATE products SET is_weight = 1 WHERE id = 3"_s));
        m_payLater = standintest::cell(*m_shop, u"SELECT id FROM payment_methods WHERE name = 'ติดหนี้'"_s).toLongLong();
        if (m_payLater == 0) {
            QVERIFY(query.exec(u"INSERT INTO payment_methods (name, code, is_system, display_order, created_at,"
                               " updated_at) VALUES ('ติดหนี้', 'debt', 0, 9, '2026-01-01', '2026-01-01')"_s));
            m_payLater = query.lastInsertId().toLongLong();
        }
        m_scope = std::make_unique<core::AppScope>();
        m_cache = std::make_unique<CacheContext>();
        AppObjects::registerAll(*m_scope, *m_cache);
        const auto done = tasktest::run(m_scope->get<AuthProvider>().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s));
        QCOMPARE(done.value, std::optional<bool>(true));
        QVERIFY(tasktest::run(cart().loadPaymentMethods()).done);
    }
    void cleanup()
    {
        m_scope.reset();
        m_cache.reset();
        m_shop.reset();
        m_stores.reset();
    }

    void everyPaperAddsUp_data()
    {
        QTest::addColumn<Basket>("basket");
        // The two worked rows: one line, a bill discount of 10.00, cash 200.
        QTest::newRow("VAT included: 4 x 31.00 less 10.00")
            << Basket { true, { { 1, 4, 31 } }, 10, 0, { { kCash, 200 } }, { 106.54, 7.46, 114.00, 86.00 } };
        QTest::newRow("VAT added: 5 x 20.00 less 10.00")
            << Basket { false, { { 1, 5, 20 } }, 10, 0, { { kCash, 200 } }, { 90.65, 6.35, 97.00, 103.00 } };
        QTest::newRow("VAT added, no discount: 5 x 20.00")
            << Basket { false, { { 1, 5, 20 } }, 0, 0, { { kCash, 107 } }, { 100.00, 7.00, 107.00, 0 } };
        // 5 % of 544.50 is 27.225: 27.23 off, 517.27 charged.
        QTest::newRow("a percentage on half a satang")
            << Basket { true, { { 1, 11, 49.5 } }, 0, 5, { { kCash, 517.27 } }, {} };
        QTest::newRow("a percentage on half a satang, VAT added")
            << Basket { false, { { 1, 11, 49.5 } }, 0, 5, { { kCash, 600 } }, {} };
        QTest::newRow("a line discount and a bill discount, split") << Basket { true,
            { { 1, 3, 19.99 }, { 2, 1, 125.5 } }, 7.77, 0, { { kTransfer, 100 }, { kCash, 100 } }, {} };
        QTest::newRow("a carton and a weighed line")
            << Basket { true, { { 2, 2, 240, false, 12 }, { 3, 1.25, 180, true } }, 0, 0, { { kCash, 1000 } }, {} };
        QTest::newRow("pay later") << Basket { true, { { 1, 2, 45.5 } }, 1, 0, { { kPayLater, 90 } }, {}, {}, true };
        // 4 coffees at 15.00 less 10.00, paid 50.00: back 12.50, then 37.50.
        QTest::newRow("a refund in steps") << Basket { true, { { 1, 4, 15 } }, 10, 0, { { kCash, 50 } }, {}, { 1, 3 } };
        QTest::newRow("a refund in steps, VAT added")
            << Basket { false, { { 1, 3, 96.45 } }, 0, 0, { { kCash, 309.6 } }, {}, { 1, 1, 1 } };
    }

    void everyPaperAddsUp()
    {
        QFETCH(Basket, basket);
        const QJsonObject record = sell(basket);
        QVERIFY(!record.isEmpty());
        checkPapers(record, basket.inclusive, basket.worked);
        if (QTest::currentTestFailed())
            return;

        // The refund steps give back the lines' share of what the sale took, the last the rest.
        qint64 givenBack = 0;
        qint64 taxBack = 0;
        for (const double quantity : std::as_const(basket.refundSteps)) {
            RefundState state(Sale::fromJson(standintest::lastRecord(*m_shop, u"INV"_s)), {});
            state.setQuantity(0, quantity);
            QVERIFY(!tasktest::run(state.calculate()).value->has_value());
            QCOMPARE(state.blocker(), RefundState::Blocker::none);
            // The refund bill's rows on screen add up as well.
            QCOMPARE(numfmt::toSatang(state.refundSubtotal()) + numfmt::toSatang(state.refundTax())
                    - numfmt::toSatang(state.selectedDiscountTotal()),
                numfmt::toSatang(state.refundAmount()));
            const auto posted = tasktest::run(state.process(RefundState::builtInCash()), 30000);
            QVERIFY2(posted.value && posted.value->ok, qPrintable(posted.value ? posted.value->message : QString()));
            const QJsonObject bill = standintest::lastRecord(*m_shop, u"RF"_s);
            QCOMPARE(bill.value(u"total").toDouble(), -state.refundAmount());
            givenBack += numfmt::toSatang(state.refundAmount());
            QCOMPARE(bill.value(u"tax").toDouble(), -state.refundTax());
            taxBack += numfmt::toSatang(state.refundTax());
            checkPapers(bill, basket.inclusive, {});
            if (QTest::currentTestFailed())
                return;
            // The refund's sale detail shows the subtotal its refund screen showed.
            QCOMPARE(m_shownSubtotal, -numfmt::toSatang(state.refundSubtotal()));
        }
        if (!basket.refundSteps.isEmpty()) {
            QCOMPARE(givenBack, numfmt::toSatang(record.value(u"total").toDouble()));
            // And exactly the VAT it charged, so the tax of a sale refunded whole nets to nothing.
            QCOMPARE(taxBack, numfmt::toSatang(record.value(u"tax").toDouble()));
            if (basket.lines.first().quantity == 4) // the coffees: 12.50 then 37.50
                QCOMPARE(numfmt::toSatang(standintest::lastRecord(*m_shop, u"RF"_s).value(u"total").toDouble()), -3750);
        }

        if (!basket.payDebt)
            return;
        // The debt invoice prints the sale's own figures; its payment receipt the money paid.
        const DebtService debts;
        const qint64 saleId = record.value(u"id").toInteger();
        const auto debt = tasktest::run(debts.getDebtSaleById(saleId), 30000);
        QVERIFY(debt.value);
        const Sale invoiced = debts::convertToSale(*debt.value, QDateTime::currentDateTime());
        const Figures invoice = a4Figures(popplerText(a4Pdf(invoiced, true)));
        QCOMPARE(invoice.subtotal + invoice.vat, invoice.total);
        QCOMPARE(invoice.total, numfmt::toSatang(record.value(u"total").toDouble()));
        QCOMPARE(invoice.vat, numfmt::toSatang(record.value(u"tax").toDouble()));
        const double owed = record.value(u"total").toDouble();
        const auto paid = tasktest::run(debts.createDebtPayment(1, owed, owed, saleId), 30000);
        QVERIFY(paid.value);
        const qint64 paymentId = paid.value->value(u"id").toInteger();
        const auto payment = tasktest::run(debts.getDebtPaymentById(paymentId), 30000);
        QVERIFY(payment.value);
        const ReceiptPdfService service(assetRoot());
        const auto pdf = tasktest::run(
            service.generatePaymentReceiptPdf(A4ReceiptConfig(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                std::nullopt, *payment.value, std::nullopt, u"ร้านออร์เดโล่"_s, std::nullopt, std::nullopt),
            30000);
        QVERIFY(pdf.value);
        const QString text = popplerText(*pdf.value);
        QCOMPARE(amountAfter(text, u"ยอดชำระทั้งหมด"_s), std::optional<qint64>(numfmt::toSatang(owed)));
    }

    // A shift's reports count on one basis: the methods' net amounts add up to the sales, refunds
    // taken off; the money received leaves out what pay-later sales left owing; the printed
    // summary's rows reach its total; the closed record keeps it.
    void aShiftAddsUp()
    {
        ShiftService shifts;
        const auto opened = tasktest::run(shifts.openShift(std::nullopt, 500), 30000);
        QVERIFY(opened.value);
        const qint64 shiftId = opened.value->id;
        QVERIFY(!sell(Basket { true, { { 1, 2, 60 } }, 0, 0, { { kCash, 200 } } }, shiftId).isEmpty());
        QVERIFY(!sell(Basket { true, { { 2, 1, 137 } }, 7, 0, { { kTransfer, 130 } } }, shiftId).isEmpty());
        QVERIFY(!sell(Basket { true, { { 1, 3, 93.5 } }, 0, 0, { { kPayLater, 280.5 } } }, shiftId).isEmpty());
        // The transfer sale's one unit comes back in cash, in the cashier's open shift.
        {
            QSqlQuery query(m_shop->database());
            QVERIFY(query.exec(
                u"SELECT record FROM sales WHERE bill_number LIKE 'INV%' ORDER BY id DESC LIMIT 1 OFFSET 1"_s));
            QVERIFY(query.next());
            RefundState state(Sale::fromJson(QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object()), {});
            state.setQuantity(0, 1);
            QVERIFY(!tasktest::run(state.calculate()).value->has_value());
            const auto posted = tasktest::run(state.process(RefundState::builtInCash()), 30000);
            QVERIFY2(posted.value && posted.value->ok, qPrintable(posted.value ? posted.value->message : QString()));
        }

        const auto report = tasktest::run(shifts.getShiftPaymentsReport(shiftId), 30000);
        const auto shiftReport = tasktest::run(shifts.getShiftReport(shiftId), 30000);
        QVERIFY(report.value && shiftReport.value);
        const QJsonObject summary = report.value->value(u"summary").toObject();
        const double totalSales
            = shiftReport.value->value(u"sales_summary").toObject().value(u"total_sales").toDouble();
        // 120 + 130 + 280.50 − 130 = 400.50
        QCOMPARE(numfmt::toSatang(totalSales), 40050);
        QCOMPARE(numfmt::toSatang(summary.value(u"total_amount").toDouble()), 40050);
        qint64 nets = 0;
        qint64 received = 0;
        for (const QJsonValue &entry : report.value->value(u"payments").toArray()) {
            const qint64 net = numfmt::toSatang(entry[u"net_amount"].toDouble());
            nets += net;
            if (entry[u"method_name"].toString() != u"ติดหนี้")
                received += net;
        }
        QCOMPARE(nets, numfmt::toSatang(totalSales));
        QCOMPARE(numfmt::toSatang(summary.value(u"total_received_amount").toDouble()), received);
        QCOMPARE(received, 40050 - 28050);

        // The printed summary: its payment rows reach its ยอดขายรวม.
        ShiftSummary printed;
        printed.shiftId = shiftId;
        printed.totalSales = totalSales;
        printed.payments = report.value->value(u"payments").toArray();
        const QStringList texts = ShiftSummaryWidget(PrintSettings(), printed).build(560).texts();
        qint64 rows = 0;
        for (const QJsonValue &entry : printed.payments) {
            const qsizetype at = texts.indexOf(QRegularExpression(
                u"^\\s*• "_s + QRegularExpression::escape(entry[u"method_name"].toString()) + u" \\(\\d+\\)$"_s));
            QVERIFY2(at >= 0 && at + 1 < texts.size(), qPrintable(texts.join(u" | ")));
            rows += satangOfText(texts.at(at + 1));
        }
        const qsizetype total = texts.indexOf(u"ยอดขายรวม:"_s);
        QVERIFY2(total >= 0, qPrintable(texts.join(u" | "_s)));
        QCOMPARE(satangOfText(texts.at(total + 1).section(u' ', 0, 0)), rows);

        const auto closed = tasktest::run(shifts.closeShift(shiftId, 500 + 120 - 130), 30000);
        QVERIFY(closed.value);
        QCOMPARE(numfmt::toSatang(closed.value->totalSales.value_or(0)), 40050);
    }
};

QTEST_MAIN(TestPapersAddUp)
#include "tst_papers_add_up.moc"
