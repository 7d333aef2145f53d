#pragma once
// The dialogs that let the user pick a receipt printer found by a scan instead of typing its
// address: one for USB printers (fixed English texts) and one for Bluetooth printers (texts from
// the translation table; it asks for the Bluetooth and location permissions first). Each scans
// through a channel state of its own when it opens, lists what the host found and reports the
// device tapped; closing it reports nothing. Opened with open(); deletes itself when closed.
#include "models/settings/printer_device.h"
#include "providers/settings/printer_channel_state.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class PrinterDeviceScanner final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrinterDeviceScanner)

public:
    // Asks for the named permissions in one request; true for each one granted. Desktop systems
    // need none for a scan through the host, so the program's own answer grants them all.
    using PermissionRequest = PrinterChannelState::PermissionRequest;

    // The USB dialog for `usb` (and `lan`), the Bluetooth one for `bluetooth`; scanning starts at
    // once.
    PrinterDeviceScanner(PrinterConnectionType type, QWidget *parent);

    // The dialog for the type, sized to the window's 90 % × 70 %, opened.
    static PrinterDeviceScanner *showFor(PrinterConnectionType type, QWidget *parent);

    bool isScanning() const { return m_scanning; }
    const QList<PrinterDevice> &devices() const { return m_devices; }
    std::optional<QString> errorText() const { return m_error; }
    // The device chosen, once one was tapped.
    const std::optional<PrinterDevice> &chosen() const { return m_chosen; }
    QList<QPushButton *> deviceCards() const;

    void rescan();

Q_SIGNALS:
    // A device was tapped; the dialog closes after it.
    void deviceChosen(const PrinterDevice &device);

private:
    QCoro::Task<void> scan();
    bool bluetooth() const { return m_type == PrinterConnectionType::bluetooth; }
    QString text(const QString &key, const QString &usbText) const;
    void redraw();

    PrinterConnectionType m_type;
    PrinterChannelState m_channel;
    QList<PrinterDevice> m_devices;
    bool m_scanning = false;
    std::optional<QString> m_error;
    std::optional<PrinterDevice> m_chosen;
    PermissionRequest m_permissions;

    QStackedWidget *m_body = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QPushButton *m_rescan = nullptr;
};
