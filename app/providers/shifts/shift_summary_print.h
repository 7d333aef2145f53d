#pragma once
// Printing a closed shift's summary from its detail: the figures worked out from the answers the
// detail holds (the cash figures are the detail's own, so the printed discrepancy is the one shown
// at closing), then the print by the road the active printer chooses, and the message the screen
// shows for each outcome. Stateless; a print goes on to its end when the screen is gone.
#include "printing/shift_summary_widget.h"
#include "services/printing/receipt_print_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMetaType>
#include <QPointer>

class PrintSettingsProvider;
class PrinterProvider;
class SettingsProvider;
class ShiftDetailState;

class ShiftSummaryPrint final
{
public:
    ShiftSummaryPrint() = delete;

    struct Notice
    {
        enum class Kind { progress, success, warning, error };
        Kind kind = Kind::progress;
        QString text;
        int durationMs = 4000;
        friend bool operator==(const Notice &, const Notice &) = default;
    };
    static inline const QString kIncomplete = QStringLiteral("ไม่สามารถพิมพ์ได้ ข้อมูลไม่ครบถ้วน");
    static inline const QString kNotClosed = QStringLiteral("ไม่สามารถพิมพ์ได้ กะยังไม่ปิด");

    // The printout's figures from what the detail holds; none for a shift without an end.
    // Throws std::runtime_error for an answer it cannot read (a payment that is not an object, an
    // amount that is not a number, a time that is not one). `now` stands in for a missing start.
    static std::optional<ShiftSummary> summaryOf(
        const ShiftDetailState &detail, std::optional<QString> logoUrl, const QDateTime &now);

    // What the user is told of a print's end.
    static Notice noticeFor(const PrintOutcome &outcome);

    // The whole print: its final message (the progress message is the caller's to show first).
    static QCoro::Task<Notice> print(
        ShiftSummary summary, QPointer<PrintSettingsProvider> printSettings, QPointer<PrinterProvider> printers);
};

Q_DECLARE_METATYPE(ShiftSummaryPrint::Notice)
