/*
 * Keeps the printer form's values next to a snapshot of them, so that edits can be told from what
 * was loaded. load fills both from the active printer, hasChanges compares them, channelPrinter or
 * systemPrinter builds the record to store, and markSaved renews the snapshot, which must wait
 * until the save has succeeded or unsaved edits would pass for saved ones.
 */
#include "models/settings/printer_form_state.h"

void PrinterFormState::load(const std::optional<SavedPrinter> &active)
{
    if (!active)
        return;
    mode = active->printerMode();
    // An operating-system printer keeps its system name as address and "Windows Printer" as
    // model: neither reaches a channel printer, so switching back to the channel path starts
    // with empty fields instead of the system printer's name as a port.
    const bool systemPrinter = mode == PrinterMode::windowsApi;
    address = systemPrinter ? QString() : active->address();
    model = systemPrinter ? QString() : active->model().value_or(QString());
    connection = active->type();
    paperSize = active->paperSize();
    enabled = active->enabled();
    // Taken from the form's values after the blanking above, not from the printer, so a freshly
    // loaded system printer does not count as changed.
    loaded = Loaded { address, model, connection, paperSize, enabled, mode };
}

bool PrinterFormState::hasChanges() const
{
    // The default snapshot has usb while the form starts on lan, so an untouched form with nothing
    // loaded counts as changed.
    const Loaded base = loaded.value_or(Loaded {});
    return !(address == base.address && model == base.model && connection == base.connection
        && paperSize == base.paperSize && enabled == base.enabled && mode == base.mode);
}

QString PrinterFormState::nameFor(PrinterConnectionType type)
{
    switch (type) {
    case PrinterConnectionType::usb:
        return QStringLiteral("USB Printer");
    case PrinterConnectionType::bluetooth:
        return QStringLiteral("Bluetooth Printer");
    case PrinterConnectionType::lan:
        break;
    }
    return QStringLiteral("WiFi Printer");
}

SavedPrinter PrinterFormState::channelPrinter(const std::optional<SavedPrinter> &active) const
{
    const QString trimmedModel = model.trimmed();
    // The active printer passes on its id but not its name, which is set anew from the connection.
    return SavedPrinter(nameFor(connection), connection, address.trimmed(),
        trimmedModel.isEmpty() ? std::nullopt : std::optional<QString>(trimmedModel), paperSize, enabled, mode,
        active ? std::optional<QString>(active->id()) : std::nullopt);
}

void PrinterFormState::markSaved()
{
    loaded = Loaded { address.trimmed(), model, connection, paperSize, enabled, mode };
}

SavedPrinter PrinterFormState::systemPrinter(
    const std::optional<SavedPrinter> &active, const QString &printerName, const QString &paperSize)
{
    // The windowsApi mode is what load checks to keep this name out of the channel fields.
    return SavedPrinter(printerName, PrinterConnectionType::usb, printerName, QStringLiteral("Windows Printer"),
        paperSize, true, PrinterMode::windowsApi, active ? std::optional<QString>(active->id()) : std::nullopt);
}
