#pragma once
// The printed summary of one closed shift for the receipt printer: when and where it ran, who
// worked it, the payments by method and the cash count with its discrepancy, black on white at the
// printer's dots (the difference too, in bold with its sign). It takes every figure
// ready-made (ShiftSummary); ReceiptRendererService lays it out offscreen and cuts the strips.
#include "models/settings/print_settings.h"
#include "printing/print_column.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <optional>

// The figures of one printed shift summary, worked out by the print operation.
struct ShiftSummary final
{
    qint64 shiftId = 0;
    QDateTime startTime;
    QDateTime endTime;
    QString userName;
    std::optional<QString> terminalName;
    double totalSales = 0;
    double openingCash = 0;
    double countedCash = 0;
    // One object per payment method: "method_name", "net_amount", "transaction_count".
    QJsonArray payments;
    double drawerNetChange = 0;
    double expectedCash = 0; // opening + cash from sales + drawer net change
    double difference = 0; // counted − expected
    std::optional<QString> logoUrl;
};

class ShiftSummaryWidget final
{
public:
    // `logo` is the shop's logo as loaded (null when there is none or it did not load).
    ShiftSummaryWidget(PrintSettings settings, ShiftSummary summary, QImage logo = {});

    // How far left of the renderer's box the column is drawn.
    static constexpr double kShiftLeft = 22;

    // One printed line with a text on the left and, when there is one, an amount on the right.
    struct Line
    {
        QString label;
        QString value;
        bool bold = false;
        friend bool operator==(const Line &, const Line &) = default;
    };
    // The shift information: label (without its ":") and value; "จุดขาย" only with a terminal.
    QList<Line> infoLines() const;
    // "  • <name> (<count>)" and the net amount, for every method with an amount or a count
    // above 0, in the list's order.
    QList<Line> paymentLines() const;
    // The cash lines in order; an empty label stands for a rule.
    QList<Line> cashLines() const;
    // The sum of "net_amount" over the methods named "cash" (any case) or "เงินสด".
    double cashFromSales() const;

    // "0:05 ชม.", "10:07 ชม.".
    static QString durationText(qint64 seconds);

    // The column, as wide as the renderer's box `boxWidth` (it is drawn kShiftLeft dots left of it).
    print::Column build(double boxWidth) const;

private:
    print::TextStyle plainStyle() const;

    PrintSettings m_settings;
    ShiftSummary m_summary;
    QImage m_logo;
};
