/*
 * Keeps the printer being edited in m_form and draws the whole tab from it. Handlers write a
 * user's choice into m_form, then redraw brings the widgets in line and _checkForChanges decides
 * whether there is anything to save. The connection test and the save run as coroutines, each held
 * to one run at a time by its own flag. Choosing the Windows path hides the channel controls and
 * puts a SystemPrinterSection in their place, which calls back to reload the form.
 */
#include "screens/settings/printer_management_tab.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/printing/printer_provider.h"
#include "screens/settings/print_tab_layout.h"
#include "screens/settings/settings_card_widgets.h"
#include "screens/settings/system_printer_section.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/dialogs/printer_device_scanner.h"
#include "widgets/form_field.h"
#include "widgets/toggle_switch.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;
using TE = TranslationExtension;

namespace {

// Adds a radio button to the group under an id that its click handler casts back to the value it
// stands for. The group only tracks the button; `parent` owns it.
QRadioButton *radio(const QString &title, const QString &subtitle, QButtonGroup *group, int id, QWidget *parent,
    QVBoxLayout *into, const QString &objectName)
{
    auto *button = new QRadioButton(title, parent);
    button->setObjectName(objectName);
    group->addButton(button, id);
    into->addWidget(button);
    if (!subtitle.isEmpty()) {
        auto *note = settingsui::note(subtitle, AppTheme::kSmallPx, parent);
        // Indents the note so that it stands under the button's text and not under its circle.
        note->setContentsMargins(28, 0, 0, 0);
        into->addWidget(note);
    }
    return button;
}

} // namespace

PrinterManagementTab::PrinterManagementTab(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_printers(scope.get<PrinterProvider>())
{
    setObjectName(QStringLiteral("printerManagementTab"));
    QWidget *column = nullptr;
    m_layout = printtabs::scrollingColumn(this, column);
    QFrame *card = nullptr;
    QVBoxLayout *cardLayout = printtabs::headedCard(column, m_layout, QString(), QStringLiteral("printerCard"), &card);

    // 1. Printing on or off.
    auto *enableRow = new QHBoxLayout;
    auto *enableTexts = new QVBoxLayout;
    enableTexts->addWidget(settingsui::heading(TE::tr(QStringLiteral("enable_printing")), AppTheme::kSubtitlePx, card));
    m_enableSubtitle = settingsui::note(QString(), AppTheme::kSmallPx, card);
    enableTexts->addWidget(m_enableSubtitle);
    enableRow->addLayout(enableTexts, 1);
    m_enableSwitch = new ToggleSwitch(card);
    m_enableSwitch->setObjectName(QStringLiteral("enablePrintingSwitch"));
    // Redraws first for the subtitle, as _checkForChanges redraws only when the changed state
    // flips.
    connect(m_enableSwitch, &ToggleSwitch::toggled, this, [this](bool on) {
        m_form.enabled = on;
        redraw();
        _checkForChanges();
    });
    enableRow->addWidget(m_enableSwitch);
    cardLayout->addLayout(enableRow);

    // 2. The printing path.
    cardLayout->addWidget(settingsui::heading(QStringLiteral("โหมดการพิมพ์"), AppTheme::kSubtitlePx, card));
    m_modeGroup = new QButtonGroup(this);
    radio(QStringLiteral("📱 Printer SDK / ESC/POS"), QStringLiteral("สำหรับ Printer 80 มม. ทั่วไป"), m_modeGroup,
        int(PrinterMode::sdk), card, cardLayout, QStringLiteral("modeSdkRadio"));
    radio(QStringLiteral("🖨️ Windows Printer API"), QStringLiteral("สำหรับ XP-58 เท่านั้น ใช้ driver Windows"),
        m_modeGroup, int(PrinterMode::windowsApi), card, cardLayout, QStringLiteral("modeWindowsRadio"));
    // idClicked reports clicks only, so the setChecked calls in redraw do not come back into
    // setMode.
    connect(m_modeGroup, &QButtonGroup::idClicked, this, [this](int id) { setMode(PrinterMode(id)); });

    m_channelControls = buildChannelControls();
    cardLayout->addWidget(m_channelControls);
    // The stretch stays last and keeps the card at the top; the system section is inserted ahead
    // of it.
    m_layout->addStretch(1);

    // Runs after all controls are built, since the redraw at its end touches every one of them.
    _loadPrinterSettings();
    // textChanged also fires for text set by code, so a scanned or cleared address reaches m_form
    // the same way as a typed one.
    connect(m_addressField->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        m_form.address = text;
        _checkForChanges();
    });
    // textEdited fires for typing only. A test result belongs to the address it was made with, so
    // typing another one drops it; the scan handler, which sets the text by code, drops it itself.
    connect(m_addressField->lineEdit(), &QLineEdit::textEdited, this, [this] { _onAddressChanged(); });
    connect(m_modelField->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        m_form.model = text;
        _checkForChanges();
    });
}

PrinterManagementTab::~PrinterManagementTab() = default;

// Builds everything that belongs to the channel path in one box, the test and save buttons
// included, so that redraw can hide it all at once when the Windows path is chosen. Texts and
// icons that depend on the state are left empty here and filled by redraw.
QWidget *PrinterManagementTab::buildChannelControls()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(settingsui::heading(TE::tr(QStringLiteral("connection_type")), AppTheme::kSubtitlePx, box));
    m_connectionGroup = new QButtonGroup(this);
    // An exclusive group would refuse to uncheck its checked button. The price is that the group
    // no longer clears the other radio on a click, so redraw sets both.
    m_connectionGroup->setExclusive(false); // a Bluetooth printer shows neither radio chosen
    radio(QStringLiteral("🌐 ") + TE::tr(QStringLiteral("lan_wifi_ethernet")), QString(), m_connectionGroup,
        int(PrinterConnectionType::lan), box, layout, QStringLiteral("connectionLanRadio"));
    radio(QStringLiteral("🔌 USB"), QString(), m_connectionGroup, int(PrinterConnectionType::usb), box, layout,
        QStringLiteral("connectionUsbRadio"));
    connect(m_connectionGroup, &QButtonGroup::idClicked, this,
        [this](int id) { setConnection(PrinterConnectionType(id)); });

    auto *addressRow = new QHBoxLayout;
    // The label is empty because it depends on the connection type; redraw writes it.
    m_addressField = new FormField(FormField::Kind::Text, QString(), box);
    m_addressField->setObjectName(QStringLiteral("printerAddressField"));
    // The test and the save both validate against this rule, so an address of nothing but spaces
    // stops them too.
    m_addressField->setRule([](const QString &value) -> std::optional<QString> {
        if (value.trimmed().isEmpty())
            return TE::tr(QStringLiteral("please_specify_address"));
        return std::nullopt;
    });
    addressRow->addWidget(m_addressField, 1);
    m_scanButton = new QPushButton(box);
    m_scanButton->setObjectName(QStringLiteral("printerScanButton"));
    m_scanButton->setIcon(CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, Qt::white));
    m_scanButton->setFixedSize(AppTheme::kControlHeight, AppTheme::kControlHeight);
    connect(m_scanButton, &QPushButton::clicked, this, &PrinterManagementTab::_scanDevice);
    addressRow->addWidget(m_scanButton, 0, Qt::AlignBottom);
    layout->addLayout(addressRow);

    m_modelField = new FormField(FormField::Kind::Text, TE::tr(QStringLiteral("printer_model_optional")), box);
    m_modelField->setObjectName(QStringLiteral("printerModelField"));
    m_modelField->lineEdit()->setPlaceholderText(QStringLiteral("XP-58"));
    layout->addWidget(m_modelField);

    auto *paperFrame = new QFrame(box);
    AppTheme::setVariant(paperFrame, QStringLiteral("panel"));
    auto *paperLayout = new QVBoxLayout(paperFrame);
    paperLayout->addWidget(settingsui::heading(TE::tr(QStringLiteral("paper_size")), AppTheme::kBodyPx, paperFrame));
    auto *paperRow = new QHBoxLayout;
    m_paperGroup = new QButtonGroup(this);
    // The ids are the paper widths, 80 and 58. A click on the second radio delivers 58, which the
    // handler below turns back into SavedPrinter::k58mm.
    for (const auto &[size, key] : { std::pair { SavedPrinter::k80mm, QStringLiteral("standard_size") },
             std::pair { SavedPrinter::k58mm, QStringLiteral("compact_size") } }) {
        auto *cell = new QVBoxLayout;
        radio(size, TE::tr(key), m_paperGroup, size == SavedPrinter::k80mm ? 80 : 58, paperFrame, cell,
            QStringLiteral("paper") + size + QStringLiteral("Radio"));
        paperRow->addLayout(cell, 1);
    }
    paperLayout->addLayout(paperRow);
    connect(m_paperGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_form.paperSize = id == 58 ? SavedPrinter::k58mm : SavedPrinter::k80mm;
        redraw();
        _checkForChanges();
    });
    layout->addWidget(paperFrame);

    m_testButton = settingsui::wideButton(QString(), QStringLiteral("link"), box, QStringLiteral("printerTestButton"));
    AppTheme::setVariant(m_testButton, QStringLiteral("secondary"));
    // A click handler cannot await, so the coroutine is started detached, with a name to go with
    // it.
    connect(m_testButton, &QPushButton::clicked, this,
        [this] { core::runDetached(_handleTestButton(), QStringLiteral("PrinterManagementTab")); });
    layout->addWidget(m_testButton);

    m_resultBox = new QFrame(box);
    m_resultBox->setObjectName(QStringLiteral("printerTestResult"));
    AppTheme::setVariant(m_resultBox, QStringLiteral("panel"), QStringLiteral("success"));
    auto *resultLayout = new QHBoxLayout(m_resultBox);
    m_resultText = new QLabel(m_resultBox);
    m_resultText->setObjectName(QStringLiteral("printerTestResultText"));
    resultLayout->addWidget(m_resultText, 1);
    layout->addWidget(m_resultBox);

    m_saveButton = settingsui::wideButton(
        TE::tr(QStringLiteral("save")), QStringLiteral("save"), box, QStringLiteral("printerSaveButton"));
    connect(m_saveButton, &QPushButton::clicked, this,
        [this] { core::runDetached(_savePrinter(), QStringLiteral("PrinterManagementTab")); });
    layout->addWidget(m_saveButton);
    return box;
}

QRadioButton *PrinterManagementTab::modeRadio(PrinterMode mode) const
{
    return qobject_cast<QRadioButton *>(m_modeGroup->button(int(mode)));
}

// There is no button for Bluetooth, so that type gives null; redraw asks for lan and usb only.
QRadioButton *PrinterManagementTab::connectionRadio(PrinterConnectionType type) const
{
    return qobject_cast<QRadioButton *>(m_connectionGroup->button(int(type)));
}

QRadioButton *PrinterManagementTab::paperRadio(const QString &paperSize) const
{
    // Whatever is not k58mm falls to the 80 button, so a size that matches neither still has a
    // radio to check.
    return qobject_cast<QRadioButton *>(m_paperGroup->button(paperSize == SavedPrinter::k58mm ? 58 : 80));
}

// Starts the form over from the active printer, dropping unsaved changes in it. Used at
// construction and again by the system section.
void PrinterManagementTab::_loadPrinterSettings()
{
    m_form.load(m_printers.activePrinter());
    {
        // m_form already holds these values. With the signals blocked, filling the fields does not
        // run the change check while only one of them is up to date.
        const QSignalBlocker blockAddress(m_addressField->lineEdit());
        const QSignalBlocker blockModel(m_modelField->lineEdit());
        m_addressField->setText(m_form.address);
        m_modelField->setText(m_form.model);
    }
    m_hasChanges = false;
    redraw();
}

// Redraws only when the answer flips: typing ten letters into an unchanged form redraws once, at
// the first one that makes it differ. A handler whose choice shows elsewhere on the tab therefore
// calls redraw itself.
void PrinterManagementTab::_checkForChanges()
{
    const bool changes = m_form.hasChanges();
    if (changes == m_hasChanges)
        return;
    m_hasChanges = changes;
    redraw();
}

void PrinterManagementTab::_onAddressChanged()
{
    // With no result to drop, a keystroke costs no redraw.
    if (!m_connected && m_testResult == TestResult::none)
        return;
    m_connected = false;
    m_testResult = TestResult::none;
    redraw();
}

void PrinterManagementTab::setMode(PrinterMode mode)
{
    m_form.mode = mode;
    redraw();
    _checkForChanges();
}

void PrinterManagementTab::setConnection(PrinterConnectionType type)
{
    // In a non-exclusive group a click on the checked radio unchecks it. The redraw puts the mark
    // back, and the address stays as it was.
    if (type == m_form.connection) {
        redraw(); // choosing the chosen radio changes nothing
        return;
    }
    // Set before the field is cleared, so that the change check started by the clearing already
    // sees the new type. The old address goes because an IP address, say, names no USB port; model
    // and paper size stay.
    m_form.connection = type;
    m_addressField->setText(QString()); // the cleared field runs the change check
    redraw();
}

// Looks for devices of the connection type chosen at this moment. Nothing changes until a device
// is picked; then the two setText calls carry its address and name into m_form through the
// textChanged handlers.
void PrinterManagementTab::_scanDevice()
{
    auto *dialog = PrinterDeviceScanner::showFor(m_form.connection, this);
    connect(dialog, &PrinterDeviceScanner::deviceChosen, this, [this](const PrinterDevice &device) {
        m_addressField->setText(device.address());
        m_modelField->setText(device.name());
        // Setting the text by code fires no textEdited, so the old test result is dropped here.
        m_connected = false;
        m_testResult = TestResult::none;
        redraw();
    });
}

// Runs a connection test or, once one has succeeded, a test print: m_connected tells the channel
// which stage the tab is in. The result sets the stage for the next click, so a failed test print
// leads back to the connection test.
QCoro::Task<void> PrinterManagementTab::_handleTestButton()
{
    if (m_testing || !m_addressField->validate())
        co_return;
    // Taken before the wait, because switching tabs deletes this widget while the test may still
    // be running.
    auto alive = core::aliveGuard(this);
    m_testing = true;
    m_testResult = TestResult::none;
    redraw();
    const TestResult result = co_await m_channel.test(m_connected, m_form.address, m_form.connection);
    // Nothing of the tab, not even a flag, may be touched if it was deleted during the wait.
    if (!alive)
        co_return;
    m_testResult = result;
    m_connected = result == TestResult::success;
    m_testing = false;
    redraw();
}

// Stores the form as a printer by way of addPrinter. Nothing is awaited, so unlike the test it has
// no pause after which the tab could be gone.
QCoro::Task<void> PrinterManagementTab::_savePrinter()
{
    if (m_saving || !m_addressField->validate())
        co_return;
    m_saving = true;
    redraw();
    // The active printer is passed along with the form, so the saved entry is made from both.
    const SavedPrinter printer = m_form.channelPrinter(m_printers.activePrinter());
    // Success is reported only once the preference store took the printer.
    if (m_printers.addPrinter(printer)) {
        core::showSnack(this, TE::tr(QStringLiteral("save_printer_success")), Kind::Success);
        // The saved values become the ones to compare with, and the flag is cleared to match. On
        // failure neither happens, so the save button comes back enabled for another try.
        m_form.markSaved();
        m_hasChanges = false;
    } else {
        core::showSnack(this,
            TE::tr(QStringLiteral("error")) + QStringLiteral(": ") + QStringLiteral("บันทึกเครื่องพิมพ์ลงเครื่องไม่สำเร็จ"),
            Kind::Error);
    }
    m_saving = false;
    redraw();
    co_return;
}

// Brings every widget in line with m_form and the test and save flags. It can be called at any
// time after construction of the controls and must not set off the handlers that call it.
void PrinterManagementTab::redraw()
{
    // The toggled handler calls redraw itself, so it is kept quiet while the switch is set.
    m_enableSwitch->blockSignals(true);
    m_enableSwitch->setChecked(m_form.enabled);
    m_enableSwitch->blockSignals(false);
    m_enableSubtitle->setText(TE::tr(m_form.enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")));
    modeRadio(m_form.mode)->setChecked(true);

    const bool sdk = m_form.mode == PrinterMode::sdk;
    m_channelControls->setVisible(sdk);
    // The section exists only while the Windows path is chosen. Its QPointer turns null on delete,
    // so going back to that path builds a new one, while repeated redraws in one mode neither add
    // nor remove anything.
    if (!sdk && !m_systemSection) {
        m_systemSection = new SystemPrinterSection(
            m_scope, [this] { _loadPrinterSettings(); }, this);
        // Index 1 lies after the layout's first item and ahead of the closing stretch.
        m_layout->insertWidget(1, m_systemSection);
        m_systemSection->show();
    } else if (sdk && m_systemSection) {
        delete m_systemSection;
    }

    // Sets both radios each time, one of them to false: for usb the LAN radio is cleared and the
    // USB one checked, for Bluetooth both are cleared.
    for (PrinterConnectionType type : { PrinterConnectionType::lan, PrinterConnectionType::usb })
        connectionRadio(type)->setChecked(
            printerConnectionTypeName(m_form.connection) == printerConnectionTypeName(type));
    // LAN and Bluetooth are asked for by name and the rest counts as USB; the placeholder and the
    // icon below follow the same order.
    const QString labelKey = m_form.connection == PrinterConnectionType::lan ? QStringLiteral("ip_address")
        : m_form.connection == PrinterConnectionType::bluetooth              ? QStringLiteral("mac_address")
                                                                             : QStringLiteral("usb_port");
    if (auto *label = m_addressField->findChild<QLabel *>(QStringLiteral("formFieldLabel")))
        label->setText(TE::tr(labelKey));
    m_addressField->lineEdit()->setPlaceholderText(m_form.connection == PrinterConnectionType::lan
            ? QStringLiteral("192.168.1.100")
            : m_form.connection == PrinterConnectionType::bluetooth ? QStringLiteral("00:11:22:33:44:55")
                                                                    : QStringLiteral("/dev/bus/usb/..."));
    m_addressField->setIcon(m_form.connection == PrinterConnectionType::lan ? QStringLiteral("wifi")
            : m_form.connection == PrinterConnectionType::bluetooth         ? QStringLiteral("bluetooth")
                                                                            : QStringLiteral("usb"));
    // A LAN address is typed by hand, so the search button is there for the other types only.
    m_scanButton->setVisible(m_form.connection != PrinterConnectionType::lan);
    paperRadio(m_form.paperSize)->setChecked(true);

    m_testButton->setText(TE::tr(m_connected ? QStringLiteral("test_print") : QStringLiteral("test_connection")));
    const QColor testColor(m_connected ? AppTheme::kSuccessText : AppTheme::kPrimaryDark);
    // A running test comes first: during a test print m_connected is still true, yet the hourglass
    // shows.
    m_testButton->setIcon(CustomIcons::materialIcon(m_testing ? QStringLiteral("hourglass_empty")
            : m_connected                                     ? QStringLiteral("print")
                                                              : QStringLiteral("link"),
        AppTheme::kIconSize, testColor));
    AppTheme::setVariant(m_testButton, m_connected ? QStringLiteral("success") : QStringLiteral("secondary"));
    m_testButton->setEnabled(!m_testing);
    // Before a test, and while one runs, the result is none and the box is hidden. The lines below
    // then still fill it as a failure, which nobody sees.
    m_resultBox->setVisible(m_testResult != TestResult::none);
    const bool success = m_testResult == TestResult::success;
    AppTheme::setVariant(
        m_resultBox, QStringLiteral("panel"), success ? QStringLiteral("success") : QStringLiteral("error"));
    m_resultText->setText((success ? QStringLiteral("✅ ") : QStringLiteral("❌ "))
        + TE::tr(success ? QStringLiteral("connection_successful") : QStringLiteral("connection_failed")));
    // Disabled for an unchanged form and during a save, which also holds right after a successful
    // one until the next edit.
    m_saveButton->setEnabled(m_hasChanges && !m_saving);
}
