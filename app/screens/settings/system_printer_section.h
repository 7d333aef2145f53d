#pragma once
// The part of the printer management tab shown for the operating-system path: the system's
// printers in a drop-down (the default one marked), the paper size, a test print of a fixed test
// picture and the save that makes the chosen printer the active one. Created when the tab shows
// that path and discarded when it leaves it, so each showing lists the printers anew.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "providers/settings/system_printer_choice.h"

namespace core {
class AppScope;
}
class PrinterProvider;
class QButtonGroup;
class QComboBox;
class QFrame;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

class SystemPrinterSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemPrinterSection)

public:
    // `onSaved` runs after a successful save (the tab reloads its values from it).
    SystemPrinterSection(core::AppScope &scope, std::function<void()> onSaved, QWidget *parent = nullptr);

    const QList<SystemPrinterChoice::SystemPrinter> &printers() const { return m_printers; }
    std::optional<QString> selectedName() const { return m_selected; }
    QString paperSize() const { return m_paperSize; }
    bool isLoading() const { return m_loading; }

private:
    void _loadPrinters();
    void _testPrint();
    void _savePrinter();
    QRadioButton *paperRadio(const QString &paperSize) const;
    void _loadExistingSettings();
    void redraw();
    // Without a chosen printer: says to choose one and answers true.
    bool warnWithoutSelection();

    PrinterProvider &m_printerProvider;
    std::function<void()> m_onSaved;
    QList<SystemPrinterChoice::SystemPrinter> m_printers;
    std::optional<QString> m_selected;
    QString m_paperSize = QStringLiteral("80mm");
    bool m_loading = false;
    bool m_testing = false;
    bool m_saving = false;

    QStackedWidget *m_listStack = nullptr;
    QComboBox *m_box = nullptr;
    QToolButton *m_refresh = nullptr;
    QFrame *m_empty = nullptr;
    QButtonGroup *m_paperGroup = nullptr;
    QPushButton *m_testButton = nullptr;
    QPushButton *m_saveButton = nullptr;
};
