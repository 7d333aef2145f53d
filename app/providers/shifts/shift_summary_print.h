#pragma once
// Printing a closed shift's summary (its figures worked out by the shift detail from the answers it
// holds) by the road the active printer chooses, and the message the screen shows for each
// outcome. Stateless; a print goes on to its end when the screen is gone.
#include "printing/shift_summary_widget.h"
#include "services/printing/receipt_print_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMetaType>
#include <QPointer>

class PrintSettingsProvider;
class PrinterProvider;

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

    // What the user is told of a print's end.
    static Notice noticeFor(const PrintOutcome &outcome);

    // The whole print: its final message (the progress message is the caller's to show first).
    static QCoro::Task<Notice> print(
        ShiftSummary summary, QPointer<PrintSettingsProvider> printSettings, QPointer<PrinterProvider> printers);
};

Q_DECLARE_METATYPE(ShiftSummaryPrint::Notice)
