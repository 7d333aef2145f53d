#pragma once
// The page ("/label-printer-settings") on which an administrator or manager chooses the printer
// for labels, the label size, the labels side by side and the print mode, prints a test label
// and saves the setting of this computer. The page edits its own fields; a test print hands
// their record to LabelPrinterProvider without saving it, and only the save stores it. Owned by
// the navigator.
#include "providers/labels/label_printer_settings_state.h"

#include <QCoroTask>
#include <QWidget>

namespace core {
class AppScope;
}
class AppDrawer;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

class LabelPrinterSettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelPrinterSettingsScreen)

public:
    explicit LabelPrinterSettingsScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~LabelPrinterSettingsScreen() override;

    // What the fields hold now (the hidden address included).
    LabelPrinterSettingsState::Fields fields() const;

private:
    QRadioButton *modeRadio(PrintMode mode) const;

    QCoro::Task<void> _loadSettings();
    QCoro::Task<void> _refreshPrinters();
    QCoro::Task<void> _testPrint();
    QCoro::Task<void> _saveSettings();

    QWidget *buildForm();
    QWidget *buildPrinterCard(QWidget *parent);
    QWidget *buildSizeCard(QWidget *parent);
    QWidget *buildModeCard(QWidget *parent);
    QLineEdit *numberField(QWidget *parent, const QString &name, const QString &suffix);
    // Shows each field's message; true when none was refused.
    bool validate();
    void take(const LabelPrinterSettingsState::Fields &fields);
    void choosePrinter(int index);
    void fillPrinterBox();
    void redraw();

    LabelPrinterSettingsState *m_state = nullptr;
    QToolButton *m_menu = nullptr;
    QToolButton *m_save = nullptr;
    AppDrawer *m_drawer = nullptr;
    QStackedWidget *m_stack = nullptr;
    QPushButton *m_refresh = nullptr;
    QComboBox *m_printerBox = nullptr;
    QLabel *m_printerError = nullptr;
    QLineEdit *m_width = nullptr;
    QLabel *m_widthError = nullptr;
    QLineEdit *m_height = nullptr;
    QLabel *m_heightError = nullptr;
    QLineEdit *m_columns = nullptr;
    QLabel *m_columnsNote = nullptr;
    QLabel *m_columnsError = nullptr;
    QRadioButton *m_windowsRadio = nullptr;
    QRadioButton *m_tsplRadio = nullptr;
    QPushButton *m_test = nullptr;

    std::optional<QString> m_printer; // none until the settings are loaded
    QString m_address; // never shown: carried from the stored record, emptied by a printer choice
    PrintMode m_mode = PrintMode::windows;
};
