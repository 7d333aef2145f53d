#pragma once
// What the label printer settings page decides, apart from its layout: the checks its save runs
// on the fields, the record the page builds from them for a test print or a save, and those
// requests with what the page tells after them, made through the application's
// LabelPrinterProvider. Owned by LabelPrinterSettingsScreen.
#include "models/labels/label_printer_settings.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class LabelPrinterProvider;

class LabelPrinterSettingsState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelPrinterSettingsState)

public:
    inline static const QString kChoosePrinter = QStringLiteral("กรุณาเลือกเครื่องพิมพ์");

    // What the page's fields hold.
    struct Fields
    {
        std::optional<QString> printer; // none until the settings are loaded
        QString width;
        QString height;
        QString address; // not shown: carried over from the stored record
        QString columns;
        PrintMode mode = PrintMode::windows;
    };

    explicit LabelPrinterSettingsState(LabelPrinterProvider &printers, QObject *parent = nullptr);

    // The holder the page shows (its loading, its listed printers).
    LabelPrinterProvider &printers() const { return m_printers; }

    // The drop-down's message when no printer is selected (none or an empty name).
    static std::optional<QString> printerError(const std::optional<QString> &selected);
    // The width's message: "กรุณากรอกความกว้าง" when it holds no characters at all, "กรุณากรอกตัวเลขที่ถูกต้อง"
    // when it is not a decimal number above zero (blanks around the number allowed, blanks alone not).
    static std::optional<QString> widthError(const QString &text);
    // The same for the height, with "กรุณากรอกความสูง" when empty.
    static std::optional<QString> heightError(const QString &text);
    // The columns' message: "กรุณากรอกจำนวนคอลัมน์" when empty, "กรุณากรอกตัวเลข 1-3 เท่านั้น" unless it is a
    // whole number from 1 to 3.
    static std::optional<QString> columnsError(const QString &text);

    // The columns text as the record takes it: a whole number (blanks around it and a sign allowed),
    // or 1 when it is not one. Not range-checked: the test print takes what is typed.
    static int columnsOf(const QString &text);

    // The record of the fields: the sizes as typed, the address trimmed (none when that leaves
    // nothing), the selected printer also as the connection type, the columns by columnsOf().
    static LabelPrinterSettings record(const Fields &fields);
    // The fields of a loaded record, its printer replaced by `validPrinter` (the holder's choice of a
    // listed printer).
    static Fields fieldsOf(const LabelPrinterSettings &settings, const QString &validPrinter);

    // Loads the stored setting: the fields of the loaded record, none when there is none.
    QCoro::Task<std::optional<Fields>> load();
    // Lists the printers again: the first listed one, none when none is listed.
    QCoro::Task<std::optional<QString>> refreshPrinters();
    // One test label with the fields' record, handed to the holder without saving it.
    QCoro::Task<Outcome> testPrint(Fields fields);
    // Stores the fields' record; refused without a printer chosen.
    QCoro::Task<Outcome> save(Fields fields);

private:
    LabelPrinterProvider &m_printers;
};
