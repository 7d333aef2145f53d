#pragma once
// The printed view of one sale's receipt for a thermal roll: one column of black text on white
// at the printer's dots, styled by the print settings. Built offscreen by ReceiptRendererService,
// which paints it and cuts the picture into strips.
#include "models/settings/print_settings.h"
#include "models/shared/receipt_content.h"
#include "printing/print_column.h"

#include <QImage>

class ReceiptWidget final
{
public:
    // `logo` is the shop's logo as loaded (null when there is none or it did not load).
    ReceiptWidget(ReceiptContent content, PrintSettings settings, QImage logo = {});

    // The column (paper width − 4 mm) × dpi / 25.4 − 16 dots wide, whatever the renderer's box;
    // on a 58 mm roll exactly the head's width (headDots), so nothing is drawn beyond the head.
    static double columnWidth(const PrintSettings &settings);
    // How far left of the renderer's box the column is drawn: kShiftLeft, none on a 58 mm roll.
    static constexpr double kShiftLeft = 22;
    static double shiftLeft(const PrintSettings &settings);
    // A 58 mm roll, whose print head is 48 mm: headDots = 48 × dpi / 25.4 rounded (384 at 203 dpi).
    static bool isNarrowPaper(const PrintSettings &settings);
    static double headDots(const PrintSettings &settings);

    print::Column build() const;

private:
    void _buildOrderLine(print::Column &body, const ReceiptItem &item) const;
    void _buildTotalLine(print::Column &body, const QString &label, double amount, bool isGrandTotal = false) const;
    void _buildDiscountLine(print::Column &body, const QString &description, double amount) const;
    void _buildPaymentLine(print::Column &body, const QString &label, double amount) const;
    void _buildPointsLine(print::Column &body, double points) const;
    void buildPackageRights(print::Column &column) const;

    print::TextStyle _orderLineStyle() const;
    print::TextStyle _normalStyle() const;
    print::TextStyle _summaryStyle(bool isGrandTotal) const;
    print::TextStyle headerStyle() const;
    print::TextStyle footerStyle() const;

    ReceiptContent m_content;
    PrintSettings m_settings;
    QImage m_logo;
};

namespace print {
// A text style as the print settings describe one: a settings family, a size and three flags.
TextStyle settingsStyle(const QString &family, double size, bool bold, bool italic, bool underline);

// The café queue number: "คิวที่" over the number, centred, with a gap of its own above and below.
struct QueueNumberSizes
{
    double label;
    double number;
    double gap;
};
void queueNumberBlock(Column &column, int queueNumber, const QueueNumberSizes &sizes);

// A label at the left and a value at the right, 8 dots apart. With `elideValue` the label keeps
// its width and the value is cut with an ellipsis; otherwise the label is cut.
void labelValueLine(Column &column, const QString &label, const TextStyle &labelStyle, const QString &value,
    const TextStyle &valueStyle, bool elideValue = false);
// The text present: given and not empty.
inline bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}
} // namespace print
