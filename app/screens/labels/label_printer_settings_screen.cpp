/*
 * Lets the user edit the label printer's settings, try them with a test print and save them. The
 * draft lives partly in widgets and partly in m_printer, m_address and m_mode; fields() gathers
 * both into one value for the state object, and take() spreads such a value back. The constructor
 * builds the whole form first, because the provider's change signal leads to redraw(), which
 * touches the form's widgets. Loading, refreshing, testing and saving run as detached coroutines
 * that check the screen still exists before they use it after a wait.
 */
#include "screens/labels/label_printer_settings_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/labels/label_printer_provider.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"
#include "widgets/app_drawer.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/full_menu_button.h"
#include "widgets/page_scaffold.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

const QString kOwner = QStringLiteral("LabelPrinterSettingsScreen");

// A card's first row: a coloured icon and the heading.
QHBoxLayout *cardHeading(QVBoxLayout *card, const QString &icon, QRgb color, const QString &title, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::kGap);
    row->addWidget(settingsui::iconLabel(icon, AppTheme::kBarIconSize, QColor(color), parent));
    row->addWidget(detailkit::line(title, QStringLiteral("subtitle"), parent), 1);
    card->addLayout(row);
    // The row is returned so that a caller can append to it; the stretched title pushes such an
    // addition, like the refresh button, to the right edge.
    return row;
}

} // namespace

LabelPrinterSettingsScreen::LabelPrinterSettingsScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(new LabelPrinterSettingsState(scope.get<LabelPrinterProvider>(), this))
{
    setObjectName(kOwner);
    PageScaffold *scaffold
        = PageScaffold::fill(this, QStringLiteral("ตั้งค่าเครื่องพิมพ์บาร์โค้ด"), PageScaffold::Options { false, false });
    m_menu = fullmenu::addLeadingMenuButton(scaffold, this, QStringLiteral("labelSettingsMenuButton"));
    m_save = scaffold->addAction(QStringLiteral("save"), QStringLiteral("บันทึกการตั้งค่า"));
    m_save->setObjectName(QStringLiteral("labelSettingsSaveButton"));
    connect(m_save, &QToolButton::clicked, this, [this] { core::runDetached(_saveSettings(), kOwner); });

    m_stack = new QStackedWidget(scaffold->body());
    m_stack->setObjectName(QStringLiteral("body"));
    auto *spinnerPage = new QWidget(m_stack);
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    auto *spinner = new BusyIndicator(QColor(AppTheme::kPrimary), 40, spinnerPage);
    spinner->setObjectName(QStringLiteral("labelSettingsSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    // Added first, so the spinner is index 0 and the form becomes index 1. redraw() picks the page
    // by these numbers.
    m_stack->addWidget(spinnerPage);
    m_stack->addWidget(buildForm());
    scaffold->bodyLayout()->addWidget(m_stack, 1);
    m_drawer = new AppDrawer(this);

    // The provider comes from the application scope and isn't owned here. Naming this screen as
    // receiver makes Qt drop the connection when the screen is destroyed.
    connect(&m_state->printers(), &core::ChangeNotifier::changed, this, &LabelPrinterSettingsScreen::redraw);
    redraw();
    // A QCoro task starts running when it is called, so a direct call would begin the load inside
    // the constructor; handing it to afterFrame() puts the start off.
    core::afterFrame(this, [this] { core::runDetached(_loadSettings(), kOwner); });
}

LabelPrinterSettingsScreen::~LabelPrinterSettingsScreen() = default;

// ---- Building --------------------------------------------------------------------------------

QWidget *LabelPrinterSettingsScreen::buildForm()
{
    const PageScaffold::Column formColumn = PageScaffold::scrollingColumn(m_stack);
    QScrollArea *scroll = formColumn.scroll;
    scroll->setObjectName(QStringLiteral("labelSettingsForm"));
    QWidget *column = formColumn.content;
    QVBoxLayout *layout = formColumn.layout;
    layout->addWidget(buildPrinterCard(column));
    layout->addWidget(buildSizeCard(column));
    layout->addWidget(buildModeCard(column));

    m_test = settingsui::wideButton(
        QStringLiteral("ทดสอบพิมพ์"), QStringLiteral("print"), column, QStringLiteral("labelTestPrintButton"));
    connect(m_test, &QPushButton::clicked, this, [this] { core::runDetached(_testPrint(), kOwner); });
    layout->addWidget(m_test);
    QLabel *testNote = detailkit::line(
        QStringLiteral("พิมพ์ข้อความทดสอบ \"Hello Test\" และ \"สวัสดี ทดสอบ\""), QStringLiteral("captionItalic"), column);
    testNote->setObjectName(QStringLiteral("labelTestPrintNote"));
    testNote->setAlignment(Qt::AlignCenter);
    layout->addWidget(testNote);

    auto *info = new QFrame(column);
    info->setObjectName(QStringLiteral("labelSettingsInfo"));
    AppTheme::setVariant(info, QStringLiteral("panel"), QStringLiteral("neutral"));
    auto *infoRow = new QHBoxLayout(info);
    infoRow->addWidget(
        settingsui::iconLabel(QStringLiteral("info"), AppTheme::kIconSize, QColor(AppTheme::kTextSecondary), info));
    QLabel *infoText
        = detailkit::line(QStringLiteral("ระบบ Windows: แนะนำใช้โหมด Windows Driver"), QStringLiteral("muted"), info);
    infoText->setWordWrap(true);
    infoRow->addWidget(infoText, 1);
    layout->addWidget(info);
    layout->addStretch(1);
    return scroll;
}

QWidget *LabelPrinterSettingsScreen::buildPrinterCard(QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QFrame *card = settingsui::makeCard(parent, layout, QStringLiteral("labelPrinterCard"));
    QHBoxLayout *head
        = cardHeading(layout, QStringLiteral("print"), AppTheme::kPrimary, QStringLiteral("เครื่องพิมพ์"), card);
    m_refresh = new QPushButton(QStringLiteral("รีเฟรช"), card);
    m_refresh->setObjectName(QStringLiteral("labelPrinterRefresh"));
    AppTheme::setVariant(m_refresh, QStringLiteral("text"));
    m_refresh->setIcon(
        CustomIcons::materialIcon(QStringLiteral("refresh"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    connect(m_refresh, &QPushButton::clicked, this, [this] { core::runDetached(_refreshPrinters(), kOwner); });
    head->addWidget(m_refresh);

    layout->addWidget(detailkit::line(QStringLiteral("เลือก Printer Driver"), QStringLiteral("fieldLabel"), card));
    m_printerBox = new QComboBox(card);
    m_printerBox->setObjectName(QStringLiteral("labelPrinterBox"));
    m_printerBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // activated fires only for a choice made by the user, so the selection set by fillPrinterBox()
    // doesn't come back here as a new choice.
    connect(m_printerBox, &QComboBox::activated, this, &LabelPrinterSettingsScreen::choosePrinter);
    layout->addWidget(m_printerBox);
    m_printerError = settingsui::fieldMessage(card, QStringLiteral("labelPrinterError"));
    layout->addWidget(m_printerError);
    return card;
}

QWidget *LabelPrinterSettingsScreen::buildSizeCard(QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QFrame *card = settingsui::makeCard(parent, layout, QStringLiteral("labelSizeCard"));
    cardHeading(layout, QStringLiteral("straighten"), AppTheme::kWarning, QStringLiteral("ขนาด Label"), card);

    // One cell: the label over the entry over its message (and a note, for the columns).
    const auto cell = [card](const QString &title, QLineEdit *field, QLabel *message, QLabel *note) {
        auto *box = new QVBoxLayout;
        box->setSpacing(AppTheme::kGapSmall);
        box->addWidget(detailkit::line(title, QStringLiteral("fieldLabel"), card));
        box->addWidget(field);
        box->addWidget(message);
        if (note)
            box->addWidget(note);
        return box;
    };
    m_width = numberField(card, QStringLiteral("labelWidthField"), QStringLiteral("mm"));
    m_widthError = settingsui::fieldMessage(card, QStringLiteral("labelWidthError"));
    m_height = numberField(card, QStringLiteral("labelHeightField"), QStringLiteral("mm"));
    m_heightError = settingsui::fieldMessage(card, QStringLiteral("labelHeightError"));
    auto *sizes = new QHBoxLayout;
    sizes->setSpacing(AppTheme::kGapLarge);
    sizes->addLayout(cell(QStringLiteral("ความกว้าง (mm)"), m_width, m_widthError, nullptr), 1);
    sizes->addLayout(cell(QStringLiteral("ความสูง (mm)"), m_height, m_heightError, nullptr), 1);
    layout->addLayout(sizes);

    m_columns = numberField(card, QStringLiteral("labelColumnsField"), QStringLiteral("columns"));
    m_columnsError = settingsui::fieldMessage(card, QStringLiteral("labelColumnsError"));
    m_columnsNote = detailkit::line(QStringLiteral("กรอกตัวเลข 1-3 เท่านั้น"), QStringLiteral("caption"), card);
    auto *columnsRow = new QHBoxLayout;
    columnsRow->setSpacing(AppTheme::kGapLarge);
    columnsRow->addLayout(cell(QStringLiteral("จำนวนคอลัมน์"), m_columns, m_columnsError, m_columnsNote), 1);
    // The stretch weighs as much as the cell, so the columns entry takes about half the width,
    // like one of the two size entries above it.
    columnsRow->addStretch(1);
    layout->addLayout(columnsRow);
    return card;
}

QLineEdit *LabelPrinterSettingsScreen::numberField(QWidget *parent, const QString &name, const QString &suffix)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    // The numeric keyboard where there is one; what is typed is not filtered.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *inside = new QHBoxLayout(field);
    inside->setContentsMargins(0, 0, AppTheme::kGapMedium, 0);
    inside->addStretch(1);
    QLabel *unit = detailkit::line(suffix, QStringLiteral("muted"), field);
    inside->addWidget(unit);
    // The unit label lies over the right end of the entry; the margin keeps typed text from
    // running under it. A unit 24 wide with a gap of 12 would reserve 36.
    field->setTextMargins(0, 0, unit->sizeHint().width() + AppTheme::kGapMedium, 0);
    return field;
}

QWidget *LabelPrinterSettingsScreen::buildModeCard(QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QFrame *card = settingsui::makeCard(parent, layout, QStringLiteral("labelModeCard"));
    cardHeading(layout, QStringLiteral("settings"), AppTheme::kSuccess, QStringLiteral("โหมดการพิมพ์"), card);
    auto *group = new QButtonGroup(card);
    const auto entry = [&](PrintMode mode, const QString &title, const QString &subtitle, const QString &name) {
        auto *radio = new QRadioButton(title, card);
        radio->setObjectName(name);
        // The mode's number doubles as the button's id, so that a click can be turned back into a
        // mode below. A mode numbered -1 would break this, since Qt takes that id as a request to
        // assign one itself.
        group->addButton(radio, int(mode));
        // The subtitle sits right under its entry.
        auto *pair = new QVBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(radio);
        QLabel *line = detailkit::line(subtitle, QStringLiteral("caption"), card);
        line->setWordWrap(true);
        line->setIndent(AppTheme::kGapXLarge + AppTheme::kGap);
        pair->addWidget(line);
        layout->addLayout(pair);
        return radio;
    };
    m_windowsRadio = entry(PrintMode::windows, QStringLiteral("Windows Driver"),
        QStringLiteral("พิมพ์ผ่าน Windows printer driver (รองรับ Windows)"), QStringLiteral("labelModeWindows"));
    m_tsplRadio = entry(PrintMode::tspl, QStringLiteral("TSPL"),
        QStringLiteral("พิมพ์ด้วย TSPL commands (รองรับ Android/iOS)"), QStringLiteral("labelModeTspl"));
    m_windowsRadio->setChecked(true);
    // idClicked reports clicks, not setChecked(). For that reason take() sets m_mode itself as
    // well as checking the radio.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { m_mode = PrintMode(id); });
    return card;
}

QRadioButton *LabelPrinterSettingsScreen::modeRadio(PrintMode mode) const
{
    return mode == PrintMode::tspl ? m_tsplRadio : m_windowsRadio;
}

// ---- State -----------------------------------------------------------------------------------

LabelPrinterSettingsState::Fields LabelPrinterSettingsScreen::fields() const
{
    // The texts go out just as typed, unparsed and perhaps invalid; _saveSettings() runs
    // validate() before it gets here, _testPrint() doesn't. m_address has no widget on this form:
    // it comes in through take() and is emptied by choosePrinter().
    return LabelPrinterSettingsState::Fields { m_printer, m_width->text(), m_height->text(), m_address,
        m_columns->text(), m_mode };
}

void LabelPrinterSettingsScreen::take(const LabelPrinterSettingsState::Fields &fields)
{
    m_printer = fields.printer;
    m_width->setText(fields.width);
    m_height->setText(fields.height);
    m_address = fields.address;
    m_columns->setText(fields.columns);
    m_mode = fields.mode;
    modeRadio(m_mode)->setChecked(true);
    fillPrinterBox();
}

void LabelPrinterSettingsScreen::choosePrinter(int index)
{
    // A combo box uses -1 for no entry; itemText() would then give an empty text, which would be
    // stored as a chosen printer.
    if (index < 0)
        return;
    m_printer = m_printerBox->itemText(index);
    // The address came in with the earlier settings and isn't carried over to the newly chosen
    // printer.
    m_address.clear();
}

void LabelPrinterSettingsScreen::fillPrinterBox()
{
    const QSignalBlocker blocker(m_printerBox);
    const QStringList printers = m_state->printers().availablePrinters();
    QStringList shown;
    for (int i = 0; i < m_printerBox->count(); ++i)
        shown << m_printerBox->itemText(i);
    // The entries are rebuilt only when the list differs in content or order, so a provider change
    // that leaves it alone doesn't empty the box.
    if (shown != printers) {
        m_printerBox->clear();
        m_printerBox->addItems(printers);
    }
    // Needed even after a refill, because an empty box selects its first entry by itself once
    // items arrive. With printers A and B, a stored B gives index 1; no stored printer, or a C
    // missing from the list, gives -1 and shows nothing chosen, while m_printer keeps its value.
    m_printerBox->setCurrentIndex(m_printer ? int(printers.indexOf(*m_printer)) : -1);
}

void LabelPrinterSettingsScreen::redraw()
{
    // Runs on each change the provider reports, so it can also come in the middle of a load or
    // refresh. Typed entries stay, since just the page, the test button and the printer box are
    // touched.
    const bool busy = m_state->printers().isLoading();
    m_stack->setCurrentIndex(busy ? 0 : 1);
    m_test->setEnabled(!busy);
    fillPrinterBox();
}

bool LabelPrinterSettingsScreen::validate()
{
    // The checks go on after one has failed, so the user sees the messages of all four fields at
    // once. With a bad width and a bad column count, both get their message and the result is
    // false.
    bool valid = true;
    const auto check = [&valid](QWidget *field, QLabel *message, const std::optional<QString> &error) {
        settingsui::setFieldError(field, message, error.value_or(QString()));
        valid = valid && !error;
    };
    check(m_printerBox, m_printerError, LabelPrinterSettingsState::printerError(m_printer));
    check(m_width, m_widthError, LabelPrinterSettingsState::widthError(m_width->text()));
    check(m_height, m_heightError, LabelPrinterSettingsState::heightError(m_height->text()));
    // Must come before the note below, which reads whether this check left its message hidden.
    // isHidden() looks at the label's own flag, so the answer holds even while the form itself
    // isn't on screen.
    check(m_columns, m_columnsError, LabelPrinterSettingsState::columnsError(m_columns->text()));
    // The columns' note gives way to its message.
    m_columnsNote->setVisible(m_columnsError->isHidden());
    return valid;
}

// ---- Actions ---------------------------------------------------------------------------------

QCoro::Task<void> LabelPrinterSettingsScreen::_loadSettings()
{
    // The screen may be closed during the wait; the guard has to be taken before it, while the
    // screen still exists.
    auto alive = core::aliveGuard(this);
    const std::optional<LabelPrinterSettingsState::Fields> loaded = co_await m_state->load();
    if (!alive || !loaded)
        co_return;
    take(*loaded);
}

QCoro::Task<void> LabelPrinterSettingsScreen::_refreshPrinters()
{
    auto alive = core::aliveGuard(this);
    const std::optional<QString> first = co_await m_state->refreshPrinters();
    if (!alive)
        co_return;
    if (first)
        m_printer = *first;
    // A redraw() during the wait would have selected by the old m_printer, so the box is matched
    // again now.
    fillPrinterBox();
}

QCoro::Task<void> LabelPrinterSettingsScreen::_testPrint()
{
    auto alive = core::aliveGuard(this);
    // A snapshot of the form as it stands, saved or not. It lives in the coroutine's frame, so
    // edits made during the print don't alter it.
    const LabelPrinterSettingsState::Fields current = fields();
    const Outcome outcome = co_await m_state->testPrint(current);
    if (alive)
        core::showSnack(this, outcome.message, outcome.ok ? Kind::Info : Kind::Error, 4000);
}

QCoro::Task<void> LabelPrinterSettingsScreen::_saveSettings()
{
    if (!validate())
        co_return;
    auto alive = core::aliveGuard(this);
    // Nothing suspends between validate() and this read, so the texts handed to save() are the
    // very ones that were checked.
    const LabelPrinterSettingsState::Fields current = fields();
    const Outcome outcome = co_await m_state->save(current);
    if (alive)
        core::showSnack(this, outcome.message, outcome.ok ? Kind::Success : Kind::Error, 4000);
}
