#pragma once
// What the product and packaging label dialogs decide: the check of the label count typed (digits
// only reach the field), the record lines they show, the printer setting they need (loaded by the
// application's LabelPrinterProvider when it holds none), the print itself and the messages after
// it. Owned by its dialog.
#include "models/labels/label_printer_settings.h"
#include "models/products/product.h"
#include "models/products/product_packaging.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class LabelPrinterProvider;

class LabelPrintDialogState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelPrintDialogState)

public:
    enum class Kind { product, packaging };

    // The labels of a product.
    LabelPrintDialogState(LabelPrinterProvider &printers, Product product, QObject *parent = nullptr);
    // The labels of one packaging unit of a product.
    LabelPrintDialogState(
        LabelPrinterProvider &printers, Product product, ProductPackaging unit, QObject *parent = nullptr);

    Kind kind() const { return m_unit ? Kind::packaging : Kind::product; }
    const Product &product() const { return m_product; }

    // The message under the count field, or none when 1 to 100 labels were asked for (leading zeros
    // allowed: "007" is 7).
    static std::optional<QString> countError(Kind kind, const QString &text);
    // The count of an accepted text.
    static int countOf(const QString &text);

    // "บาร์โค้ด: " and the barcode, or "ไม่มี"; "ราคา: ฿" and the price with two decimals.
    static QString productBarcodeLine(const Product &product);
    static QString productPriceLine(const Product &product);
    // "Packaging: " and the unit's name; the whole pieces and " ชิ้น/แพ็ค"; "฿" and the price.
    static QString packagingNameLine(const ProductPackaging &unit);
    static QString packagingQuantityLine(const ProductPackaging &unit);
    static QString packagingPriceLine(const ProductPackaging &unit);

    // The green message after the labels went to the printer.
    static QString printedMessage(Kind kind, int count, const QString &unitName = QString());
    // The red message of a failed print: "การพิมพ์ล้มเหลว: " and the failure's text.
    static QString failedMessage(const QString &failureText);

    // Loads the printer setting when the holder has none yet.
    QCoro::Task<void> load();
    // Why no print can start: "กรุณาตั้งค่าเครื่องพิมพ์ก่อน" while the holder has no valid setting.
    std::optional<QString> printRefusal() const;
    // The green message after `count` of this dialog's labels went to the printer.
    QString printedMessage(int count) const;
    // The print of `count` labels with the held setting (only when printRefusal() gives none):
    // none once sent, else the failure's text. The task touches nothing of the state.
    QCoro::Task<std::optional<QString>> print(int count) const;

private:
    LabelPrinterProvider &m_printers;
    Product m_product;
    std::optional<ProductPackaging> m_unit;
};
