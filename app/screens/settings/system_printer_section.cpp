/*
 * Lets the user pick a system printer and a paper size, try the printer and save it as a
 * SavedPrinter through PrinterProvider. The choice is held in m_selected and m_paperSize; the
 * handlers and loaders change these fields and the busy flags, then call redraw() to bring the
 * widgets in line. On creation the system's printers are listed first, and the active printer's
 * name and size are taken over afterwards. Testing and saving both need a chosen name and end with
 * a warning without one.
 */
#include "screens/settings/system_printer_section.h"

#include "core/app_scope.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "models/settings/printer_form_state.h"
#include "providers/printing/printer_provider.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;
using TE = TranslationExtension;

namespace {
// The values are page indexes of m_listStack, so they must follow the order in which the
// constructor adds the pages: progress bar, empty notice, drop-down row.
enum ListPage { Loading, Empty, Choice };
} // namespace

SystemPrinterSection::SystemPrinterSection(core::AppScope &scope, std::function<void()> onSaved, QWidget *parent)
    : QWidget(parent)
    , m_printerProvider(scope.get<PrinterProvider>())
    , m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("systemPrinterSection"));
    setMaximumWidth(800);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::kGapMedium);

    auto *info = new QLabel(QStringLiteral("ใช้ Windows Printer API สำหรับเครื่องพิมพ์ที่มี driver Windows (เช่น XP-58)"), this);
    info->setWordWrap(true);
    AppTheme::setVariant(info, QStringLiteral("panel"), QStringLiteral("info"));
    layout->addWidget(info);
    layout->addWidget(settingsui::heading(QStringLiteral("เลือกเครื่องพิมพ์"), AppTheme::kSubtitlePx, this));

    m_listStack = new QStackedWidget(this);
    auto *progress = new QProgressBar(m_listStack);
    // A minimum and maximum of 0 make the bar a busy indicator without a percentage.
    progress->setRange(0, 0);
    m_listStack->addWidget(progress);
    m_empty = new QFrame(m_listStack);
    m_empty->setObjectName(QStringLiteral("noSystemPrinters"));
    AppTheme::setVariant(m_empty, QStringLiteral("panel"), QStringLiteral("warning"));
    auto *emptyLayout = new QHBoxLayout(m_empty);
    auto *emptyText = new QLabel(QStringLiteral("ไม่พบเครื่องพิมพ์ในระบบ"), m_empty);
    AppTheme::setVariant(emptyText, QStringLiteral("warning"));
    emptyLayout->addWidget(emptyText);
    m_listStack->addWidget(m_empty);
    auto *choice = new QWidget(m_listStack);
    auto *choiceRow = new QHBoxLayout(choice);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    m_box = new QComboBox(choice);
    m_box->setObjectName(QStringLiteral("systemPrinterBox"));
    // activated reports user picks only, so refilling the box in redraw() does not overwrite
    // m_selected.
    connect(m_box, &QComboBox::activated, this, [this](int index) { m_selected = m_box->itemData(index).toString(); });
    choiceRow->addWidget(m_box, 1);
    m_refresh = new QToolButton(choice);
    m_refresh->setObjectName(QStringLiteral("systemPrinterRefresh"));
    AppTheme::setVariant(m_refresh, QStringLiteral("icon"));
    m_refresh->setToolTip(QStringLiteral("รีเฟรช"));
    m_refresh->setIcon(
        CustomIcons::materialIcon(QStringLiteral("refresh"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    connect(m_refresh, &QToolButton::clicked, this, &SystemPrinterSection::_loadPrinters);
    choiceRow->addWidget(m_refresh);
    m_listStack->addWidget(choice);
    m_listStack->setFixedHeight(AppTheme::kControlHeight + AppTheme::kGapMedium * 2);
    layout->addWidget(m_listStack);

    auto *paperFrame = new QFrame(this);
    AppTheme::setVariant(paperFrame, QStringLiteral("panel"));
    auto *paperLayout = new QVBoxLayout(paperFrame);
    paperLayout->addWidget(settingsui::heading(TE::tr(QStringLiteral("paper_size")), AppTheme::kBodyPx, paperFrame));
    auto *paperRow = new QHBoxLayout;
    m_paperGroup = new QButtonGroup(this);
    for (const auto &[size, key] : { std::pair { QStringLiteral("80mm"), QStringLiteral("standard_size") },
             std::pair { QStringLiteral("58mm"), QStringLiteral("compact_size") } }) {
        auto *cell = new QVBoxLayout;
        auto *radio = new QRadioButton(size, paperFrame);
        radio->setObjectName(QStringLiteral("systemPaper") + size + QStringLiteral("Radio"));
        // The width in millimetres serves as the button id; paperRadio() and the idClicked handler
        // below depend on 58 and 80.
        m_paperGroup->addButton(radio, size == u"58mm" ? 58 : 80);
        cell->addWidget(radio);
        cell->addWidget(settingsui::note(TE::tr(key), AppTheme::kSmallPx, paperFrame));
        paperRow->addLayout(cell, 1);
    }
    paperLayout->addLayout(paperRow);
    connect(m_paperGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_paperSize = id == 58 ? QStringLiteral("58mm") : QStringLiteral("80mm");
        redraw();
    });
    layout->addWidget(paperFrame);

    m_testButton = settingsui::wideButton(
        QStringLiteral("ทดสอบการพิมพ์"), QStringLiteral("print"), this, QStringLiteral("systemTestButton"));
    AppTheme::setVariant(m_testButton, QStringLiteral("secondary"));
    connect(m_testButton, &QPushButton::clicked, this, &SystemPrinterSection::_testPrint);
    layout->addWidget(m_testButton);
    m_saveButton = settingsui::wideButton(
        TE::tr(QStringLiteral("save")), QStringLiteral("save"), this, QStringLiteral("systemSaveButton"));
    connect(m_saveButton, &QPushButton::clicked, this, &SystemPrinterSection::_savePrinter);
    layout->addWidget(m_saveButton);

    // The listing runs before the saved printer is taken over, so the saved name replaces whatever
    // chosen() picked from the list.
    _loadPrinters();
    core::afterFrame(this, [this] { _loadExistingSettings(); });
}

// A size other than "58mm" gives the 80 button, so the result is not null for any text and
// redraw() can use it unchecked.
QRadioButton *SystemPrinterSection::paperRadio(const QString &paperSize) const
{
    return qobject_cast<QRadioButton *>(m_paperGroup->button(paperSize == u"58mm" ? 58 : 80));
}

void SystemPrinterSection::_loadExistingSettings()
{
    const std::optional<SavedPrinter> &active = m_printerProvider.activePrinter();
    // For this mode the address is the system printer's name, as the box keeps it in its item
    // data; an active printer of another mode leaves the choice alone.
    if (!active || active->printerMode() != PrinterMode::windowsApi)
        return;
    m_selected = active->address();
    m_paperSize = active->paperSize();
    redraw();
}

// Runs on creation and from the refresh button. When the listing throws, the former list and
// choice stay and the error is shown.
void SystemPrinterSection::_loadPrinters()
{
    m_loading = true;
    redraw();
    try {
        m_printers = SystemPrinterChoice::listPrinters();
        // Cleared before the redraw on both paths, or the stack would stay on the progress bar
        // with the refresh button hidden.
        m_loading = false;
        m_selected = SystemPrinterChoice::chosen(m_printers, m_selected);
        redraw();
    } catch (const std::exception &error) {
        m_loading = false;
        redraw();
        core::showSnack(
            this, QStringLiteral("เกิดข้อผิดพลาดในการโหลดรายชื่อเครื่องพิมพ์: ") + settingsui::failureText(error), Kind::Error);
    }
}

// _testPrint() and _savePrinter() call this first, because both dereference m_selected afterwards.
bool SystemPrinterSection::warnWithoutSelection()
{
    if (m_selected)
        return false;
    core::showSnack(this, QStringLiteral("กรุณาเลือกเครื่องพิมพ์"), Kind::Warning);
    return true;
}

void SystemPrinterSection::_testPrint()
{
    if (warnWithoutSelection())
        return;
    m_testing = true;
    redraw();
    // The chosen name is used directly, so a printer can be tried before it is saved.
    const bool printed = SystemPrinterChoice::testPrint(*m_selected);
    core::showSnack(this, printed ? QStringLiteral("ทดสอบการพิมพ์สำเร็จ") : QStringLiteral("การพิมพ์ล้มเหลว"),
        printed ? Kind::Success : Kind::Error);
    m_testing = false;
    redraw();
}

void SystemPrinterSection::_savePrinter()
{
    if (warnWithoutSelection())
        return;
    m_saving = true;
    redraw();
    const SavedPrinter printer
        = PrinterFormState::systemPrinter(m_printerProvider.activePrinter(), *m_selected, m_paperSize);
    // Success is reported only once the preference store took the printer.
    if (m_printerProvider.addPrinter(printer)) {
        core::showSnack(this, QStringLiteral("บันทึกการตั้งค่าเครื่องพิมพ์สำเร็จ"), Kind::Success);
        // The flag is cleared and drawn before m_onSaved runs, and no member is touched after the
        // callback.
        m_saving = false;
        redraw();
        if (m_onSaved)
            m_onSaved();
        return;
    }
    core::showSnack(this, QStringLiteral("เกิดข้อผิดพลาด: บันทึกเครื่องพิมพ์ลงเครื่องไม่สำเร็จ"), Kind::Error);
    m_saving = false;
    redraw();
}

// Copies the members onto the widgets and changes none of those values; callers set their fields
// first.
void SystemPrinterSection::redraw()
{
    // Loading wins over an empty list: the first listing starts with no printers and must not show
    // the warning.
    m_listStack->setCurrentIndex(m_loading ? Loading : m_printers.isEmpty() ? Empty : Choice);
    {
        const QSignalBlocker block(m_box);
        m_box->clear();
        // The mark for the default printer is only in the shown text; the item data holds the bare
        // name, which is what findData() compares with m_selected.
        for (const auto &printer : std::as_const(m_printers))
            m_box->addItem(printer.name + (printer.isDefault ? QStringLiteral(" (ค่าเริ่มต้น)") : QString()), printer.name);
        // A chosen name the system no longer lists stays chosen, shown as it is.
        if (m_selected && m_box->findData(*m_selected) < 0)
            m_box->addItem(*m_selected, *m_selected);
        // Adding the first item to an empty box selects it, so -1 is set explicitly when nothing
        // is chosen.
        m_box->setCurrentIndex(m_selected ? m_box->findData(*m_selected) : -1);
    }
    m_refresh->setVisible(!m_loading);
    paperRadio(m_paperSize)->setChecked(true);
    m_testButton->setEnabled(!m_testing);
    m_saveButton->setEnabled(!m_saving);
}
