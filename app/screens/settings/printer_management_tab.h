#pragma once
// The first tab of the print settings page: whether receipts print, by which path (the host's
// printer channel or an operating-system printer), and for the channel the connection type,
// address, model and paper, with a connection test that turns into a test print once it
// succeeded, and the save that makes the printer the active one. Built anew each time the tab is
// shown, so it always starts from the active printer of PrinterProvider.
#include "models/settings/printer_form_state.h"
#include "providers/settings/printer_channel_state.h"
#include "screens/settings/system_printer_section.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace core {
class AppScope;
}
class FormField;
class PrinterProvider;
class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class SystemPrinterSection;
class ToggleSwitch;

class PrinterManagementTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrinterManagementTab)

public:
    using TestResult = PrinterChannelState::TestResult;

    explicit PrinterManagementTab(core::AppScope &scope, QWidget *parent = nullptr);
    ~PrinterManagementTab() override;

    const PrinterFormState &form() const { return m_form; }
    bool hasChanges() const { return m_hasChanges; }
    bool isConnected() const { return m_connected; }
    bool isTesting() const { return m_testing; }
    bool isSaving() const { return m_saving; }
    TestResult testResult() const { return m_testResult; }

private:
    // Rereads the active printer into the form (the system section runs it after its save).
    void _loadPrinterSettings();
    QRadioButton *modeRadio(PrinterMode mode) const;
    QRadioButton *connectionRadio(PrinterConnectionType type) const;
    QRadioButton *paperRadio(const QString &paperSize) const;
    QCoro::Task<void> _handleTestButton();
    QCoro::Task<void> _savePrinter();
    void _scanDevice();
    void _checkForChanges();
    void _onAddressChanged();
    void setMode(PrinterMode mode);
    void setConnection(PrinterConnectionType type);
    void redraw();
    QWidget *buildChannelControls();

    core::AppScope &m_scope;
    PrinterProvider &m_printers;
    PrinterChannelState m_channel;
    PrinterFormState m_form;
    bool m_hasChanges = false;
    bool m_testing = false;
    bool m_connected = false;
    bool m_saving = false;
    TestResult m_testResult = TestResult::none;

    QVBoxLayout *m_layout = nullptr;
    ToggleSwitch *m_enableSwitch = nullptr;
    QLabel *m_enableSubtitle = nullptr;
    QButtonGroup *m_modeGroup = nullptr;
    QButtonGroup *m_connectionGroup = nullptr;
    QButtonGroup *m_paperGroup = nullptr;
    QWidget *m_channelControls = nullptr;
    FormField *m_addressField = nullptr;
    FormField *m_modelField = nullptr;
    QPushButton *m_scanButton = nullptr;
    QPushButton *m_testButton = nullptr;
    QFrame *m_resultBox = nullptr;
    QLabel *m_resultText = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPointer<SystemPrinterSection> m_systemSection;
};
