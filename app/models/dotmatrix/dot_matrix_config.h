#pragma once
// Where each field of a sale lands on the shop's pre-printed dot-matrix form: positions and sizes
// in points from the sheet's top-left corner, the item table's column widths and greatest height,
// and which fields are printed. The shop keeps one, as the JSON text of the shop setting
// "dotmatrix_config"; the sale and quotation screens read it and hand it to DotMatrixPdfService.
// A value type; build one with designated initializers (DotMatrixConfig { .bodyX = 30 }).
#include <QJsonObject>
#include <QString>
#include <optional>

// Every value once: name (also the JSON key), value of a new record, value read for a missing key.
// New and missing differ for the footer's origin and the x of its lines.
// clang-format off
#define ORDELO_DOT_MATRIX_NUMBERS(X) \
    X(headerX, 20, 20) X(headerY, 20, 20) \
    X(billBoxX, 0, 0) X(billBoxY, 0, 0) \
    X(billNumberX, 5, 5) X(billNumberY, 5, 5) \
    X(dateTimeX, 5, 5) X(dateTimeY, 20, 20) \
    X(cashierX, 5, 5) X(cashierY, 35, 35) \
    X(dueDateX, 5, 5) X(dueDateY, 50, 50) \
    X(paymentMethodX, 5, 5) X(paymentMethodY, 65, 65) \
    X(pageNumberX, 5, 5) X(pageNumberY, 80, 80) \
    X(saleNote1X, 5, 5) X(saleNote1Y, 95, 95) \
    X(saleNote2X, 5, 5) X(saleNote2Y, 110, 110) \
    X(customerBoxX, 300, 300) X(customerBoxY, 0, 0) \
    X(customerNameX, 5, 5) X(customerNameY, 5, 5) \
    X(customerPhoneX, 5, 5) X(customerPhoneY, 20, 20) \
    X(customerAddressX, 5, 5) X(customerAddressY, 35, 35) \
    X(customerTaxIdX, 5, 5) X(customerTaxIdY, 50, 50) \
    X(bodyX, 20, 20) X(bodyY, 120, 120) \
    X(maxTableHeight, 500, 500) \
    X(colNoWidth, 40, 40) X(colBarcodeWidth, 100, 100) X(colProductWidth, 200, 200) \
    X(colQtyWidth, 80, 80) X(colPriceWidth, 100, 100) X(colTotalWidth, 100, 100) \
    X(footerX, 20, 20) X(footerY, 350, 700) \
    X(subtotalX, 0, 400) X(subtotalY, 0, 0) \
    X(discountX, 0, 400) X(discountY, 20, 20) \
    X(taxX, 0, 400) X(taxY, 40, 40) \
    X(vatRateX, 0, 400) X(vatRateY, 60, 60) \
    X(grandTotalX, 0, 400) X(grandTotalY, 80, 80) \
    X(grandTotalThaiX, 0, 20) X(grandTotalThaiY, 110, 110)

#define ORDELO_DOT_MATRIX_FLAGS(X) \
    X(showLabels, false, false) \
    X(showBillNumber, true, true) X(showDateTime, true, true) X(showCashier, true, true) \
    X(showDueDate, true, true) X(showPaymentMethod, true, true) X(showPageNumber, true, true) \
    X(showSaleNote1, true, true) X(showSaleNote2, true, true) \
    X(showCustomerName, true, true) X(showCustomerPhone, true, true) X(showCustomerAddress, true, true) \
    X(showCustomerTaxId, true, true) \
    X(showColumnNo, true, true) X(showColumnBarcode, true, true) \
    X(showSubtotal, true, true) X(showDiscount, true, true) X(showTax, true, true) X(showVatRate, true, true) \
    X(showGrandTotal, true, true) X(showGrandTotalThai, true, true)
// clang-format on

struct DotMatrixConfig final
{
    static inline const QString kSettingName = QStringLiteral("dotmatrix_config");

#define ORDELO_DM_MEMBER(name, fresh, missing) double name = fresh;
    ORDELO_DOT_MATRIX_NUMBERS(ORDELO_DM_MEMBER)
#undef ORDELO_DM_MEMBER
#define ORDELO_DM_MEMBER(name, fresh, missing) bool name = fresh;
    ORDELO_DOT_MATRIX_FLAGS(ORDELO_DM_MEMBER)
#undef ORDELO_DM_MEMBER

    // The values a copyWith replaces; those left empty stay as they were.
    struct Changes
    {
#define ORDELO_DM_CHANGE(name, fresh, missing) std::optional<double> name {};
        ORDELO_DOT_MATRIX_NUMBERS(ORDELO_DM_CHANGE)
#undef ORDELO_DM_CHANGE
#define ORDELO_DM_CHANGE(name, fresh, missing) std::optional<bool> name {};
        ORDELO_DOT_MATRIX_FLAGS(ORDELO_DM_CHANGE)
#undef ORDELO_DM_CHANGE
    };

    static DotMatrixConfig defaultConfig()
    {
        return {};
    }
    // A missing or null key takes its missing-key value (false for showLabels, true for the other
    // flags). A number must be a JSON number and a flag a JSON boolean: any other kind throws
    // core::JsonError, with no partial result. Unknown keys are ignored; no value has a range.
    static DotMatrixConfig fromMap(const QJsonObject &map);
    // fromMap of the text's JSON object; throws core::JsonError for text that is not one.
    static DotMatrixConfig fromJson(const QString &text);
    // What the documents print with for the setting's text: the default layout when it is empty or
    // cannot be read (the failure goes to the console as `owner`'s line).
    static DotMatrixConfig fromSetting(const QString &text, const QString &owner);

    // All 74 keys: the numbers as reals, the flags as booleans.
    QJsonObject toMap() const;
    QString toJson() const;
    DotMatrixConfig copyWith(const Changes &changes) const;
    // "DotMatrixConfig(header: 20.0,20.0, body: 20.0,120.0, footer: 20.0,350.0)".
    QString toString() const;
};
