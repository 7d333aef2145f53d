/*
 * Decides what a scanned code stands for and carries it through to the cart, one coroutine per
 * kind of code. The kinds are tried in a fixed order: weight label, packaging unit, product, and
 * only for an unknown product the creation of a new one. The roads share the stock check, and
 * those that add through the counter compare the product's quantity in the cart before and after
 * to learn whether the add was accepted. The counter is held by reference, so after each wait its
 * lifetime object is checked before the counter is used again.
 */
#include "providers/selling/scanned_code_resolver.h"

#include "core/console_log.h"
#include "models/settings/shop_settings.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "services/api/api_exceptions.h"
#include "services/products/barcode_lookup_service.h"
#include "services/products/packaging_cache_service.h"
#include "services/products/product_packaging_service.h"
#include "services/storage/storage_service.h"
#include "utils/number_format.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("POSScreen") };

// What the look-up's "stock_info" says.
struct Stock
{
    // The defaults let the sale go on: an answer without a "stock_info" object blocks nothing,
    // warns of nothing and shows no count.
    bool outOfStock = false;
    bool low = false;
    std::optional<QString> count; // "total_stock" when present
};

Stock stockOf(const QJsonObject &answer)
{
    Stock s;
    const QJsonValue infoValue = answer.value(u"stock_info");
    if (!infoValue.isObject())
        return s;
    const QJsonObject info = infoValue.toObject();
    const QString status = info.value(u"stock_status").toString(QStringLiteral("unknown"));
    // Either sign is enough to block. Only a literal false in "in_stock" counts, so a missing
    // field does not make the product out of stock, and the status "unknown" neither blocks nor
    // warns.
    s.outOfStock = info.value(u"in_stock") == QJsonValue(false) || status == u"out_of_stock";
    s.low = status == u"low_stock";
    const QJsonValue total = info.value(u"total_stock");
    if (total.isDouble()) {
        const double n = total.toDouble();
        // A whole number is shown without decimals: 12.0 gives "12", while 2.5 goes to
        // formatShortest. The 1e15 bound keeps the cast to qint64 in range and exact; larger
        // values stay doubles.
        s.count = n == std::floor(n) && std::abs(n) < 1e15 ? QString::number(qint64(n)) : numfmt::formatShortest(n);
    } else if (total.isString() && !total.toString().isEmpty())
        s.count = total.toString();
    return s;
}

std::optional<Product> productOf(const QJsonObject &answer)
{
    // "found" must be the JSON value true; 1 or "true" is treated as not found, and so is an
    // answer whose product is not an object.
    if (answer.value(u"found") != QJsonValue(true) || !answer.value(u"product").isObject())
        return std::nullopt;
    return Product::fromJson(answer.value(u"product").toObject());
}

QString notFoundText(const QJsonObject &answer, const QString &code)
{
    // The answer's own message wins; the text built from the code is the fallback when that
    // message is missing or empty.
    const QString message = answer.value(u"message").toString();
    return message.isEmpty() ? QStringLiteral("ไม่พบสินค้าบาร์โค้ด: ") + code : message;
}

// Applies the shared stock check: false (after the error) when the product is out of stock.
bool passesStockCheck(ScanCounter &counter, const Stock &stock, const Product &product, bool clearFirst = false)
{
    // The packaging road still has its loading message up when it gets here, so it asks for the
    // clearing with clearFirst; the other roads have cleared theirs already. Being out of stock is
    // tested first, so a product that is also low gets only the error.
    if (stock.outOfStock) {
        if (clearFirst)
            counter.clearMessages();
        counter.feedback(ScanFeedback::Failure);
        counter.showErrorMessage(QStringLiteral("⚠️ สินค้าหมดสต็อก: ") + product.name);
        return false;
    }
    // Low stock only warns: the result is still true and the add goes on.
    if (stock.low) {
        counter.feedback(ScanFeedback::Selection);
        counter.showWarningMessage(QStringLiteral("⚠️ สต็อกต่ำ: ") + product.name
            + QStringLiteral(" (คงเหลือ: ") + stock.count.value_or(QStringLiteral("N/A")) + QStringLiteral(")"));
    }
    return true;
}

double quantityInCart(CartProvider &cart, qint64 productId)
{
    // The same product can sit on several lines, so they are summed: lines of 2 and 1.5 give 3.5.
    // A unit added to an old line and one put on a new line then both show as growth.
    double sum = 0;
    for (const CartItem &line : cart.items()) {
        if (line.productId == productId)
            sum += line.quantity;
    }
    return sum;
}

// After an add the cart may refuse (its stock lock, a price below 0): true when a line was added
// or grew; otherwise the failure feedback and the cart's own reason stay on the counter.
bool addedToCart(ScanCounter &counter, qint64 productId, double before)
{
    // The before value must be read right ahead of the add, with no wait in between, or another
    // scan's change would be taken for this one. From 2 to 3 is an accepted add; 2 and still 2 is
    // a refusal.
    if (quantityInCart(counter.cart(), productId) > before)
        return true;
    counter.feedback(ScanFeedback::Failure);
    counter.showErrorMessage(counter.cart().errorMessage().value_or(QStringLiteral("❌ ไม่ได้เพิ่มสินค้า")));
    return false;
}

// A weight label's kilogram or gram field: its value when it is all ASCII digits, else 0 (a sign,
// a blank or another script's digits make no weight).
int labelDigits(QStringView field)
{
    int value = 0;
    for (const QChar c : field) {
        if (c < u'0' || c > u'9')
            return 0;
        // Builds the number from left to right: "250" goes 2, 25, 250. The fields passed in have
        // at most three characters, so the int cannot overflow.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

void unexpected(ScanCounter &counter, const QString &failure)
{
    // Clears first, because the failure may have come while the loading message was showing. The
    // counter must still be alive, which each caller checks.
    counter.clearMessages();
    counter.feedback(ScanFeedback::StrongPulse);
    counter.showErrorMessage(QStringLiteral("❌ เกิดข้อผิดพลาด: ") + failure);
}

} // namespace

QString ScannedCodeResolver::storedScalePrefix()
{
    // Storage is read again on each call, so a changed prefix applies from the next 13-character
    // scan. The first setting of that name wins. An empty result makes parseScaleBarcode refuse
    // the code, which then goes on as an ordinary barcode.
    for (const ShopSettings &s : StorageService::loadShopSettings())
        if (s.variableName() == u"scale_prefix")
            return s.variableValue();
    return {};
}

std::optional<ScannedCodeResolver::ScaleLabel> ScannedCodeResolver::parseScaleBarcode(
    const QString &code, const QString &prefix)
{
    if (code.size() != 13 || prefix.isEmpty() || !code.startsWith(prefix))
        return std::nullopt;
    const qsizetype p = prefix.size();
    // After the prefix come 5 characters of product, 2 of kilograms and 3 of grams, 10 in all, so
    // 13 characters leave at most 3 for the prefix. Without this test the gram field would be cut
    // short and read as a wrong weight.
    if (p > 3) {
        kLog.given(QStringLiteral("❌ Error parsing scale barcode: the prefix leaves no room for the weight"));
        return std::nullopt;
    }
    ScaleLabel label;
    // With the prefix "21", the code "2112345012507" gives product "12345", kilograms "01" and
    // grams "250", a weight of 1.25. Characters after the gram field, here the last "7", are
    // neither read nor checked.
    label.productBarcode = code.mid(p, 5);
    const int kilograms = labelDigits(QStringView(code).mid(p + 5, 2));
    const int grams = labelDigits(QStringView(code).mid(p + 7, 3));
    // Dividing by 1000.0 and not by 1000 matters: integer division would turn 250 grams into 0.
    label.weight = kilograms + grams / 1000.0;
    kLog.given(QStringLiteral("🔍 Scale barcode parsed: prefix=") + prefix + QStringLiteral(", product=")
        + label.productBarcode + QStringLiteral(", weight=") + numfmt::formatShortest(label.weight)
        + QStringLiteral(" kg"));
    return label;
}

std::optional<ScannedCodeResolver::PackagingCode> ScannedCodeResolver::parsePackagingBarcode(
    const QString &code, const QList<Product> &loaded)
{
    try {
        // The unit comes from the packaging cache and its product from the loaded list. When
        // either is missing the result is empty, and onBarcodeScanned goes on to the product
        // look-up with the same code.
        const std::optional<ProductPackaging> unit = PackagingCacheService().findByBarcode(code);
        if (!unit)
            return std::nullopt;
        for (const Product &product : loaded) {
            if (product.id != unit->productId)
                continue;
            kLog.given(QStringLiteral("🔍 Packaging barcode scanned: ") + unit->name + QStringLiteral(", product=")
                + product.barcode.value_or(QString()) + QStringLiteral(", quantity=")
                + numfmt::formatShortest(unit->quantityPerPackage));
            // The product's barcode may be empty here; the caller tests for that before looking it
            // up. The unit's id goes along so that packagingUnitFor can find the very unit that
            // was scanned.
            return PackagingCode { product.barcode.value_or(QString()), wholeQuantity(unit->quantityPerPackage),
                unit->id };
        }
        kLog.given(
            QStringLiteral("❌ ไม่พบสินค้า product_id=") + QString::number(unit->productId) + QStringLiteral(" ใน cache"));
    } catch (...) {
        // A failing cache is logged and treated as no match, so it does not stop the scan from
        // being tried as a product barcode.
        kLog.given(QStringLiteral("❌ Error parsing packaging barcode: ")
            + describeCurrentFailure(QStringLiteral("unknown error")));
    }
    return std::nullopt;
}

qint64 ScannedCodeResolver::wholeQuantity(double quantityPerPackage)
{
    // NaN would pass through clamp unchanged, and converting it to an integer is undefined.
    // Infinity is turned to 0 here too, instead of becoming the limit.
    if (!std::isfinite(quantityPerPackage))
        return 0;
    // 2^62 keeps the conversion defined; no real package comes near it.
    constexpr double kLimit = 4611686018427387904.0;
    // Cuts toward zero: 6.9 becomes 6 and -6.9 becomes -6. The clamp has to come before the cast,
    // as a double outside the qint64 range has no defined conversion.
    return qint64(std::trunc(std::clamp(quantityPerPackage, -kLimit, kLimit)));
}

std::optional<ProductPackaging> ScannedCodeResolver::packagingUnitFor(
    const PackagingCode &code, const QList<ProductPackaging> &units)
{
    // By the id of the unit that was scanned: two units of the same whole quantity ("pack 6"
    // and "pack 6 promo", 6 and 6.9 pieces) are different units at different prices.
    if (code.packagingId) {
        // Finding the id settles the matter even when the unit is inactive: the result is then
        // empty, and no other unit of the same quantity takes its place at a different price.
        for (const ProductPackaging &unit : units)
            if (unit.id == *code.packagingId)
                return unit.isActive ? std::optional<ProductPackaging>(unit) : std::nullopt;
    }
    // Reached only without an id or when the id is not in the list. Both sides are cut to whole
    // numbers, so a scanned quantity of 6 also matches an active unit of 6.9; the first in list
    // order wins.
    for (const ProductPackaging &unit : units)
        if (unit.isActive && wholeQuantity(unit.quantityPerPackage) == code.quantity)
            return unit;
    return std::nullopt;
}

void ScannedCodeResolver::addScaleProductToCart(ScanCounter &counter, const Product &product, double weight)
{
    // A new line is made only when addToFirstLineOf reports false. Whether the cart took the
    // weight is not reported from here; the caller finds out by comparing quantities.
    if (!counter.cart().addToFirstLineOf(product.id, weight))
        counter.addProductWithQuantity(product, weight);
}

// The code is taken by value because the coroutine may outlive the caller's string.
QCoro::Task<void> ScannedCodeResolver::onBarcodeScanned(ScanCounter &counter, QString code)
{
    if (code.isEmpty())
        co_return;
    kLog.given(QStringLiteral("🔍 Barcode detected: ") + code);
    // Labels have exactly 13 characters, so codes of other lengths skip the reading of the stored
    // settings.
    if (code.size() == 13) {
        // A code that reads as a label is finished here, whatever comes of it: a failed look-up or
        // a refused weight does not send it on to the packaging or product roads.
        if (const auto label = parseScaleBarcode(code, storedScalePrefix())) {
            kLog.given(QStringLiteral("⚖️ Scale barcode detected: ") + label->productBarcode
                + QStringLiteral(", weight: ") + numfmt::formatShortest(label->weight) + QStringLiteral(" kg"));
            co_await _searchAndAddScaleProduct(counter, *label);
            co_return;
        }
    }
    // Tried before the product look-up, so that the barcode of a pack adds the pack with its own
    // unit instead of being searched as a product.
    if (const auto packaging = parsePackagingBarcode(code, counter.products().products())) {
        kLog.given(QStringLiteral("📦 Packaging barcode detected: ") + packaging->productBarcode
            + QStringLiteral(", quantity: ") + QString::number(packaging->quantity));
        // A unit whose product has no barcode of its own cannot be looked up: say so instead of
        // leaving the cashier without an answer.
        if (packaging->productBarcode.isEmpty()) {
            counter.feedback(ScanFeedback::Failure);
            counter.showErrorMessage(QStringLiteral("❌ Packaging: สินค้าของบรรจุภัณฑ์นี้ไม่มีบาร์โค้ด"));
            co_return;
        }
        co_await _searchAndAddPackagingProduct(counter, *packaging);
        co_return;
    }
    co_await _searchAndAddProductByBarcode(counter, code);
}

QCoro::Task<void> ScannedCodeResolver::_searchAndAddScaleProduct(ScanCounter &counter, ScaleLabel label)
{
    // Follows an object tied to the counter's life. The pointer turns null when that object is
    // destroyed, which is the sign that the counter reference must not be used any more.
    QPointer<QObject> alive(counter.lifetime());
    try {
        // A label that reads 0 kg would add nothing while reporting success: refuse it.
        if (numfmt::roundTo(label.weight, 3) <= 0) {
            counter.feedback(ScanFeedback::Failure);
            counter.showErrorMessage(
                QStringLiteral("❌ น้ำหนักบนฉลากเป็น 0 kg: ไม่ได้เพิ่มสินค้า (") + label.productBarcode + QStringLiteral(")"));
            co_return;
        }
        counter.showLoadingMessage();
        const QJsonObject answer = co_await counter.products().findProductByBarcodeDetailed(label.productBarcode);
        // Has to come before clearMessages, which already uses the counter. The same check follows
        // the other waits in this class that lead back to the counter.
        if (!alive)
            co_return;
        counter.clearMessages();
        const std::optional<Product> product = productOf(answer);
        if (!product) {
            counter.feedback(ScanFeedback::Failure);
            counter.showErrorMessage(QStringLiteral("❌ ") + notFoundText(answer, label.productBarcode));
            co_return;
        }
        // The label's weight becomes the quantity, so for a product sold by the piece 1.25 kg
        // would be entered as 1.25 pieces.
        if (!product->isWeight) {
            counter.feedback(ScanFeedback::Failure);
            counter.showErrorMessage(
                QStringLiteral(
                    "⚠️ สินค้านี้ไม่ใช่สินค้าชั่งน้ำหนัก: ")
                + product->name);
            co_return;
        }
        const Stock stock = stockOf(answer);
        if (!passesStockCheck(counter, stock, *product))
            co_return;
        // Read after the last wait, so nothing else can change the cart between this value and the
        // comparison in addedToCart.
        const double before = quantityInCart(counter.cart(), product->id);
        addScaleProductToCart(counter, *product, label.weight);
        if (!addedToCart(counter, product->id, before))
            co_return;
        counter.feedback(ScanFeedback::Success);
        counter.showSuccessMessage(QStringLiteral("✅ เพิ่มสินค้า: ") + product->name + QStringLiteral(" (")
            + numfmt::formatFixed(label.weight, 3) + QStringLiteral(" kg)")
            + (stock.count ? QStringLiteral(" | สต็อกคงเหลือ: ") + *stock.count : QString()));
    } catch (...) {
        if (alive)
            unexpected(counter, describeCurrentFailure(QStringLiteral("unknown error")));
    }
}

QCoro::Task<void> ScannedCodeResolver::_searchAndAddPackagingProduct(ScanCounter &counter, PackagingCode code)
{
    QPointer<QObject> alive(counter.lifetime());
    try {
        counter.showLoadingMessage();
        const QJsonObject answer = co_await counter.products().findProductByBarcodeDetailed(code.productBarcode);
        if (!alive)
            co_return;
        // The loading message stays up through both server calls on this road, so each early exit
        // from here on clears it itself.
        const std::optional<Product> product = productOf(answer);
        if (!product) {
            counter.clearMessages();
            counter.feedback(ScanFeedback::Failure);
            counter.showErrorMessage(QStringLiteral("❌ Packaging: ") + notFoundText(answer, code.productBarcode));
            co_return;
        }
        // The units come fresh from the service; the cached unit served only to recognise the
        // code. Its active flag and contents are therefore judged by this list.
        const QList<ProductPackaging> units = co_await ProductPackagingService().getPackagingByProductId(product->id);
        if (!alive)
            co_return;
        if (units.isEmpty()) {
            counter.clearMessages();
            counter.feedback(ScanFeedback::Failure);
            counter.showErrorMessage(
                QStringLiteral("❌ สินค้า \"") + product->name + QStringLiteral("\" ไม่มีการตั้งค่า packaging"));
            co_return;
        }
        // No usable unit is thrown as an error and lands in the handler at the end of this method,
        // which clears the loading message, shows the text and logs it.
        const std::optional<ProductPackaging> unit = packagingUnitFor(code, units);
        if (!unit)
            throw std::runtime_error(QString(QStringLiteral("ไม่พบ packaging ที่ใช้งานได้สำหรับ ")
                + QString::number(code.quantity) + QStringLiteral(" ชิ้น"))
                                         .toStdString());
        const Stock stock = stockOf(answer);
        if (!passesStockCheck(counter, stock, *product, true))
            co_return;
        counter.clearMessages();

        CartProvider &cart = counter.cart();
        // The cart reports directly whether it took the unit, so no quantity comparison is needed
        // on this road.
        if (!cart.addPackageUnit(*product, *unit)) {
            counter.feedback(ScanFeedback::Failure);
            counter.showErrorMessage(cart.errorMessage().value_or(QString()));
            co_return;
        }
        counter.feedback(ScanFeedback::Success);
        counter.showSuccessMessage(QStringLiteral("✅ เพิ่ม: ") + product->name + QStringLiteral(" (") + unit->name
            + QStringLiteral(" - ") + QString::number(wholeQuantity(unit->quantityPerPackage)) + QStringLiteral(" ชิ้น)")
            + (stock.count ? QStringLiteral(" | คงเหลือ: ") + *stock.count : QString()));
    } catch (...) {
        // Described before the lifetime check because the log line below is written even when the
        // counter is gone.
        const QString failure = describeCurrentFailure(QStringLiteral("unknown error"));
        if (alive)
            unexpected(counter, failure);
        kLog.given(QStringLiteral("❌ Error adding packaging product: ") + failure);
    }
}

QCoro::Task<void> ScannedCodeResolver::_searchAndAddProductByBarcode(ScanCounter &counter, QString code)
{
    QPointer<QObject> alive(counter.lifetime());
    try {
        counter.showLoadingMessage();
        const QJsonObject answer = co_await counter.products().findProductByBarcodeDetailed(code);
        if (!alive)
            co_return;
        counter.clearMessages();
        const std::optional<Product> product = productOf(answer);
        if (!product) {
            // An unknown barcode is not an error yet: the creation road takes over and gives its
            // own messages, including those for its failures.
            co_await _tryAutoProductCreation(counter, code);
            co_return;
        }
        const Stock stock = stockOf(answer);
        if (!passesStockCheck(counter, stock, *product))
            co_return;
        const QString countSuffix
            = stock.count ? QStringLiteral(" (คงเหลือ: ") + *stock.count + QStringLiteral(")") : QString();
        // A serial product is added through the dialog, whose answer alone decides. When it
        // returns false, nothing more is shown here.
        if (product->isSerial) {
            const bool added = co_await counter.showSerialNumberInputDialog(*product);
            if (!alive || !added)
                co_return;
            counter.feedback(ScanFeedback::Success);
            counter.showSuccessMessage(QStringLiteral("✅ เพิ่มสินค้า Serial: ") + product->name + countSuffix);
            co_return;
        }
        const double before = quantityInCart(counter.cart(), product->id);
        if (!product->isWeight) {
            counter.addProductToCart(*product);
            if (!addedToCart(counter, product->id, before))
                co_return;
            counter.feedback(ScanFeedback::Success);
            QString suffix = countSuffix;
            // Without a count, an answer whose message contains "Fallback" gets a suffix saying
            // that stock data is not available, so the cashier does not miss the number without a
            // reason.
            if (!stock.count && answer.value(u"message").toString().contains(u"Fallback"))
                suffix = QStringLiteral(" (โหมด Fallback - ไม่มีข้อมูลสต็อก)");
            counter.showSuccessMessage(QStringLiteral("✅ เพิ่มสินค้า: ") + product->name + suffix);
            co_return;
        }
        bool added = true;
        // With the scale enabled the weight comes from the dialog and its answer decides.
        // Otherwise the product is added like a piece, and the cart quantity shows whether that
        // worked.
        if (counter.isWeightScaleEnabled()) {
            added = co_await counter.showWeightDialog(*product);
            if (!alive)
                co_return;
        } else {
            counter.addProductToCart(*product);
            added = addedToCart(counter, product->id, before);
        }
        if (!added)
            co_return;
        counter.feedback(ScanFeedback::Success);
        counter.showSuccessMessage(QStringLiteral("✅ เพิ่มสินค้าชั่งน้ำหนัก: ") + product->name + countSuffix);
    } catch (...) {
        if (alive)
            unexpected(counter, describeCurrentFailure(QStringLiteral("unknown error")));
    }
}

QCoro::Task<void> ScannedCodeResolver::_tryAutoProductCreation(ScanCounter &counter, QString code)
{
    QPointer<QObject> alive(counter.lifetime());
    try {
        // A packaging code can still arrive here, for example when its product was not among the
        // loaded ones and parsePackagingBarcode gave nothing. Creating a product from it would
        // give the pack's barcode to a second article.
        if (PackagingCacheService().findByBarcode(code)) {
            counter.feedback(ScanFeedback::Failure);
            counter.showErrorMessage(QStringLiteral("❌ ไม่สามารถสร้างสินค้าจากบาร์โค้ดบรรจุภัณฑ์ได้"));
            co_return;
        }
        counter.clearMessages();
        kLog.given(QStringLiteral("🔍 Searching external barcode API for: ") + code);
        counter.showLoadingMessage();
        const BarcodeLookupResult found = co_await BarcodeLookupService::searchBarcode(code);
        if (!alive)
            co_return;
        counter.clearMessages();
        std::optional<QString> name;
        std::optional<double> price;
        bool known = false;
        if (found.found) {
            name = found.productName;
            bool ok = false;
            const double value = found.price.trimmed().toDouble(&ok);
            // The price arrives as text: " 12.50 " becomes 12.5, while an empty, unreadable or
            // infinite value becomes 0 and the name is still used.
            price = ok && std::isfinite(value) ? value : 0.0;
            known = true;
            kLog.given(QStringLiteral("✅ Found in external API:"));
            kLog.given(QStringLiteral("   Name: ") + *name);
            kLog.given(QStringLiteral("   Price: ") + numfmt::formatShortest(*price));
        } else {
            kLog.given(QStringLiteral("⚠️ Not found in external API - showing empty dialog"));
        }
        // When the outside search found nothing, name and price are empty and known is false, so
        // the dialog opens with only the code filled in.
        const std::optional<Product> created = co_await counter.showAutoProductCreationDialog(code, name, price, known);
        if (!alive)
            co_return;
        // Cancelling leaves the cart unchanged and gives only the light feedback, with no error
        // message.
        if (!created) {
            counter.feedback(ScanFeedback::Selection);
            kLog.given(QStringLiteral("ℹ️ Product creation cancelled by user"));
            co_return;
        }
        kLog.given(QStringLiteral("✅ Product created successfully, adding to cart..."));
        const double before = quantityInCart(counter.cart(), created->id);
        counter.addProductToCart(*created);
        if (!addedToCart(counter, created->id, before))
            co_return;
        counter.feedback(ScanFeedback::Success);
        counter.showSuccessMessage(QStringLiteral("✅ สร้างและเพิ่มสินค้าสำเร็จ: ") + created->name);
    } catch (...) {
        bool connection = false;
        try {
            // Throws the current exception again just to sort it by type. Both inner handlers end
            // before describeCurrentFailure runs, so that call sees the original exception again.
            throw;
        } catch (const BarcodeLookupError &e) {
            // A timeout is recognised by its exact text, so a change of wording in the service
            // would move it to the other message.
            connection = e.isConnectionProblem() || e.description() == u"Request timeout";
        } catch (...) {
        }
        kLog.given(QStringLiteral("❌ Auto product creation failed: ")
            + describeCurrentFailure(QStringLiteral("unknown error")));
        // Only a connection problem gets the advice to check the internet; other failures are
        // shown as an unknown barcode, with the real reason in the log.
        if (alive) {
            counter.clearMessages();
            counter.feedback(ScanFeedback::StrongPulse);
            counter.showErrorMessage(connection
                    ? QStringLiteral("❌ ไม่สามารถเชื่อมต่อ API ได้: กรุณาตรวจสอบการเชื่อมต่ออินเทอร์เน็ต")
                    : QStringLiteral("❌ ไม่พบสินค้าบาร์โค้ด: ") + code);
        }
    }
}
