#pragma once
// The values of the printer management form and the decisions made on them: whether they differ
// from the printer they were loaded from (has-changes), and the SavedPrinter a save stores, for
// the channel printer and for an operating-system printer. Held by the printer management tab.
#include "models/shared/saved_printer.h"

#include <QString>
#include <optional>

struct PrinterFormState final
{
    PrinterMode mode = PrinterMode::sdk;
    PrinterConnectionType connection = PrinterConnectionType::lan;
    QString paperSize = SavedPrinter::k80mm;
    bool enabled = true;
    QString address;
    QString model;

    // What was loaded from the active printer; none until one was.
    struct Loaded final
    {
        QString address;
        QString model;
        PrinterConnectionType connection = PrinterConnectionType::usb;
        QString paperSize = SavedPrinter::k80mm;
        bool enabled = true;
        PrinterMode mode = PrinterMode::sdk;
    };
    std::optional<Loaded> loaded;

    // The form's values from the active printer (and records them as loaded); without one the
    // starting values stay and nothing counts as loaded. An operating-system printer leaves the
    // channel's address and model empty.
    void load(const std::optional<SavedPrinter> &active);
    // True unless every value equals the loaded one (texts compared untrimmed); with nothing
    // loaded the comparison is with empty texts, `usb`, "80mm", enabled and `sdk`.
    bool hasChanges() const;
    // The channel printer a save stores: the active printer's id when there is one, a name by
    // connection, the trimmed address, the trimmed model (none when blank).
    SavedPrinter channelPrinter(const std::optional<SavedPrinter> &active) const;
    // After a successful save: the saved values become the loaded ones.
    void markSaved();

    // The operating-system printer a save stores: its name as name and address, model
    // "Windows Printer", type `usb`, always enabled.
    static SavedPrinter systemPrinter(
        const std::optional<SavedPrinter> &active, const QString &printerName, const QString &paperSize);
    // "USB Printer", "WiFi Printer" or "Bluetooth Printer".
    static QString nameFor(PrinterConnectionType type);
};
