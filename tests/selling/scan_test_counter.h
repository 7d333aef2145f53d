/*
 * Plays the user's side of a scan: messages, feedback and dialog requests end up as list entries,
 * and no dialog opens. Each add is noted in actions first and then carried out on the cart held
 * here, so a test can compare what was asked for with what the cart became. The creation dialog
 * answers with whatever createAnswer holds, while the serial number and weight dialogs answer
 * false.
 */
#pragma once
// A counter for the scanned-code road without a screen: it records the messages, the feedback and
// what it was asked to add or to open, over a real cart and product holder.
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "services/selling/scan_counter.h"

#include <QStringList>

namespace scantest {

using namespace Qt::StringLiterals;

class RecordingCounter final : public QObject, public ScanCounter
{
public:
    QObject *lifetime() override { return this; }
    CartProvider &cart() override { return m_cart; }
    ProductProvider &products() override { return m_products; }

    void showSuccessMessage(const QString &text) override { messages << u"success:"_s + text; }
    void showWarningMessage(const QString &text) override { messages << u"warning:"_s + text; }
    void showErrorMessage(const QString &text) override { messages << u"error:"_s + text; }
    void showLoadingMessage() override { messages << u"loading"_s; }
    void clearMessages() override { messages << u"clear"_s; }
    void feedback(ScanFeedback kind) override { feedbacks << kind; }

    void addProductToCart(const Product &product) override
    {
        actions << u"add:"_s + product.name;
        m_cart.addProduct(product);
    }
    void addProductWithQuantity(const Product &product, double quantity) override
    {
        // QString::number keeps six significant digits and no trailing zeros, so 1.5 is noted as
        // 1.5 and 2.0 as 2.
        actions << u"quantity:"_s + product.name + u':' + QString::number(quantity);
        m_cart.addProductWithQuantity(product, quantity);
    }
    bool isWeightScaleEnabled() const override { return scaleEnabled; }
    QCoro::Task<bool> showSerialNumberInputDialog(Product product) override
    {
        actions << u"serial:"_s + product.name;
        co_return false;
    }
    QCoro::Task<bool> showWeightDialog(Product product) override
    {
        actions << u"weight:"_s + product.name;
        co_return false;
    }
    QCoro::Task<std::optional<Product>> showAutoProductCreationDialog(
        QString code, std::optional<QString> name, std::optional<double> price, bool known) override
    {
        // An absent name or price is noted as a dash: code 123 with no name, priced 12.5 and not
        // known, gives create:123:-:12.5:unknown.
        actions << u"create:"_s + code + u':' + name.value_or(u"-"_s) + u':'
                + (price ? QString::number(*price) : u"-"_s) + u':' + (known ? u"known"_s : u"unknown"_s);
        co_return createAnswer;
    }

    // The last message that is not a loading or clearing step.
    QString lastMessage() const
    {
        // Searches from the newest entry back; the result keeps its prefix, such as error:, and is
        // a null string when nothing else was recorded.
        for (auto it = messages.crbegin(); it != messages.crend(); ++it)
            if (*it != u"loading" && *it != u"clear")
                return *it;
        return {};
    }

    QStringList messages;
    QList<ScanFeedback> feedbacks;
    QStringList actions;
    bool scaleEnabled = false;
    std::optional<Product> createAnswer;

private:
    CartProvider m_cart;
    ProductProvider m_products;
};

} // namespace scantest
