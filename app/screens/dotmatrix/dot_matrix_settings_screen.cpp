/*
 * Builds a settings page with three tabs over one working layout held in m_state. Typed numbers
 * and switches go straight into that state, and the visual editor is given the same object, so no
 * tab keeps a layout of its own. Each change signal runs sync, which writes the state back into
 * the fields, switches and save buttons and picks the loading or the content page. Loading, saving
 * and resetting run as detached coroutines, and the latter two check that the screen still exists
 * after waiting.
 */
#include "screens/dotmatrix/dot_matrix_settings_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/settings/settings_provider.h"
#include "screens/dotmatrix/dot_matrix_visual_editor.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/full_menu_button.h"
#include "widgets/loading_page.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"
#include "widgets/toggle_switch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

const QString kOwner = QStringLiteral("DotMatrixSettingsScreen");

QLabel *plainLabel(const QString &text, const QString &variant, QWidget *parent)
{
    return detailkit::plain(text, variant, parent);
}

// A heading on a light blue band.
QWidget *sectionHeader(const QString &text, QWidget *parent)
{
    auto *band = new QFrame(parent);
    AppTheme::setVariant(band, QStringLiteral("panel"), QStringLiteral("info"));
    auto *layout = new QHBoxLayout(band);
    layout->setContentsMargins(AppTheme::kGapMedium, AppTheme::kGap, AppTheme::kGapMedium, AppTheme::kGap);
    layout->addWidget(plainLabel(text, QStringLiteral("accentTitle"), band));
    return band;
}

// A scrolling column for a tab, with its layout.
QScrollArea *scrollingTab(QWidget *parent, QVBoxLayout *&layout, const QString &name)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    // The column takes the width of the view and scrolls only when its contents need more room;
    // without this it would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *column = new QWidget(scroll);
    // Handed back through the reference, so that the caller can fill the column that the scroll
    // area already holds.
    layout = new QVBoxLayout(column);
    layout->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapLarge, AppTheme::kGapLarge, AppTheme::kGapLarge);
    layout->setSpacing(AppTheme::kGap);
    scroll->setWidget(column);
    return scroll;
}

QIcon tabIcon(const QString &name)
{
    return QIcon(CustomIcons::materialIcon(name, AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
}

} // namespace

// The order matters here: the tabs fill m_fields, m_switches and m_saveButtons, sync then walks
// through them, and the load is asked for last. The state gets a QPointer to the settings
// provider, which turns null if the provider is destroyed first.
DotMatrixSettingsScreen::DotMatrixSettingsScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(QPointer<SettingsProvider>(&scope.get<SettingsProvider>()))
{
    setObjectName(QStringLiteral("dotMatrixSettingsScreen"));
    PageScaffold *scaffold = PageScaffold::fill(
        this, QStringLiteral("ตั้งค่าพิมพ์ Dot Matrix"), PageScaffold::Options { .showBack = false, .showMenu = false });
    m_menu = fullmenu::addLeadingMenuButton(scaffold, this, QStringLiteral("dotMatrixMenuButton"));
    m_reset = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเซ็ตเป็นค่าเริ่มต้น"));
    m_reset->setObjectName(QStringLiteral("dotMatrixResetButton"));
    connect(m_reset, &QToolButton::clicked, this, [this] { core::runDetached(_resetToDefault(), kOwner); });

    m_stack = new QStackedWidget(scaffold->body());
    m_stack->setObjectName(QStringLiteral("dotMatrixBody"));
    // The loading page must be added first and the content second, because sync picks them by
    // index 0 and 1.
    m_stack->addWidget(buildLoadingPage(m_stack));
    auto *content = new QWidget(m_stack);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_loadError = plainLabel(QString(), QStringLiteral("errorBody"), content);
    m_loadError->setObjectName(QStringLiteral("dotMatrixLoadError"));
    contentLayout->addWidget(m_loadError);
    // Has to exist before the tabs are built, since both build methods use it as the parent of
    // their scroll area.
    m_tabs = new QTabWidget(content);
    m_tabs->setObjectName(QStringLiteral("dotMatrixTabs"));
    m_tabs->addTab(buildManualTab(), tabIcon(QStringLiteral("edit")), QStringLiteral("Manual"));
    m_tabs->addTab(buildVisibilityTab(), tabIcon(QStringLiteral("visibility")), QStringLiteral("Visibility"));
    m_editor = new DotMatrixVisualEditor(m_state, m_tabs);
    // The editor only asks for a save; it takes the same path as the save buttons of the other
    // tabs, with the same messages.
    connect(
        m_editor, &DotMatrixVisualEditor::saveRequested, this, [this] { core::runDetached(_saveConfig(), kOwner); });
    m_tabs->addTab(m_editor, tabIcon(QStringLiteral("crop_square")), QStringLiteral("Visual Editor"));
    contentLayout->addWidget(m_tabs, 1);
    m_stack->addWidget(content);
    scaffold->bodyLayout()->addWidget(m_stack, 1);

    connect(&m_state, &core::ChangeNotifier::changed, this, &DotMatrixSettingsScreen::sync);
    // Shows the state as it stands now, since the connection above reports only later changes.
    sync();
    // Put off until after a frame, so that building the screen does not wait for the load. The
    // result arrives through the change signal.
    core::afterFrame(this, [this] { core::runDetached(m_state.loadConfig(), kOwner); });
}

DotMatrixSettingsScreen::~DotMatrixSettingsScreen() = default;

QPushButton *DotMatrixSettingsScreen::addSaveButton(QWidget *parent, const QString &name)
{
    auto *button = settingsui::wideButton(QStringLiteral("บันทึกการตั้งค่า"), QStringLiteral("save"), parent, name);
    connect(button, &QPushButton::clicked, this, [this] { core::runDetached(_saveConfig(), kOwner); });
    // Remembered so that sync can disable and relabel the save buttons of both tabs together while
    // a save runs.
    m_saveButtons << button;
    return button;
}

// Turns the state's list of rows into widgets in the same order. Each field is stored under its
// layout key, which is how sync finds the value it has to show, so a new row in that list needs no
// change here as long as its kind is handled.
QWidget *DotMatrixSettingsScreen::buildManualTab()
{
    QVBoxLayout *layout = nullptr;
    QScrollArea *scroll = scrollingTab(m_tabs, layout, QStringLiteral("dotMatrixManualTab"));
    QWidget *column = scroll->widget();
    layout->addWidget(
        plainLabel(QStringLiteral("ตั้งค่าตำแหน่งของข้อมูลบนกระดาษต่อเนื่อง Dot Matrix"), QStringLiteral("subtitle"), column));
    layout->addWidget(plainLabel(QStringLiteral("หน่วย: พอยต์ (1 นิ้ว = 72 พอยต์)"), QStringLiteral("muted"), column));
    // Captures by reference because it is called only while this method runs. The handler inside
    // it outlives the method and therefore copies the field pointer and the key.
    const auto numberField = [&](const QString &caption, const QString &key, QHBoxLayout *row, bool signedForm) {
        row->addWidget(plainLabel(caption, QStringLiteral("caption"), column));
        auto *edit = new QLineEdit(column);
        edit->setObjectName(QStringLiteral("dotMatrixField_") + key);
        // Positions get a keyboard with a sign and a decimal point, widths one with digits only.
        // These are hints for on-screen keyboards and do not check the text; that is left to
        // editField.
        edit->setInputMethodHints(signedForm ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
        edit->setMaximumWidth(140);
        edit->setText(DotMatrixSettingsState::fieldText(DotMatrixSettingsState::number(m_state.config(), key)));
        // textEdited fires for typing but not for setText, so neither the correction below nor
        // sync comes back here as if the user had typed it.
        connect(edit, &QLineEdit::textEdited, this, [this, edit, key](const QString &text) {
            // The state answers with the text the field should hold. The field is rewritten only
            // when that differs, because setText moves the cursor to the end.
            const QString kept = m_state.editField(key, text);
            if (kept != edit->text())
                edit->setText(kept);
        });
        row->addWidget(edit);
        m_fields.insert(key, edit);
    };
    using RowKind = DotMatrixSettingsState::ManualRow::Kind;
    for (const DotMatrixSettingsState::ManualRow &entry : DotMatrixSettingsState::manualRows()) {
        switch (entry.kind) {
        case RowKind::heading:
            layout->addSpacing(AppTheme::kGap);
            layout->addWidget(sectionHeader(entry.label, column));
            break;
        case RowKind::subheading:
            layout->addWidget(plainLabel(entry.label, QStringLiteral("strong"), column));
            break;
        case RowKind::note:
            layout->addWidget(plainLabel(entry.label, QStringLiteral("mutedItalic"), column));
            break;
        // A position fills two fields, from xKey and yKey. A single row has one value, a width,
        // which is also read from xKey.
        case RowKind::position:
        case RowKind::single: {
            auto *row = new QHBoxLayout;
            row->addWidget(plainLabel(entry.label, QStringLiteral("fieldLabel"), column), 1);
            if (entry.kind == RowKind::position) {
                numberField(QStringLiteral("X"), entry.xKey, row, true);
                numberField(QStringLiteral("Y"), entry.yKey, row, true);
            } else {
                numberField(QStringLiteral("Width"), entry.xKey, row, false);
            }
            layout->addLayout(row);
            break;
        }
        }
    }
    layout->addSpacing(AppTheme::kGapLarge);
    layout->addWidget(addSaveButton(column, QStringLiteral("dotMatrixManualSave")));
    // Takes up the spare height, so the rows stay together at the top of a tall window.
    layout->addStretch(1);
    return scroll;
}

// Builds one line per switch from the state's list, with the title and subtitle on the left and
// the switch on the right. The switches get their positions from sync, not here.
QWidget *DotMatrixSettingsScreen::buildVisibilityTab()
{
    QVBoxLayout *layout = nullptr;
    QScrollArea *scroll = scrollingTab(m_tabs, layout, QStringLiteral("dotMatrixVisibilityTab"));
    QWidget *column = scroll->widget();
    layout->addWidget(plainLabel(QStringLiteral("ตั้งค่าการแสดงผลของข้อมูลบนใบเสร็จ"), QStringLiteral("subtitle"), column));
    layout->addWidget(
        plainLabel(QStringLiteral("เลือกว่าจะแสดงหรือซ่อนข้อมูลแต่ละส่วนบนใบเสร็จ"), QStringLiteral("muted"), column));
    bool first = true;
    for (const DotMatrixSettingsState::SwitchRow &entry : DotMatrixSettingsState::switchRows()) {
        // Only the entry that opens a group carries a heading; entries without one belong to the
        // group above. The note about labels goes under the first heading alone.
        if (!entry.heading.isEmpty()) {
            layout->addSpacing(AppTheme::kGap);
            layout->addWidget(sectionHeader(entry.heading, column));
            if (first)
                layout->addWidget(
                    plainLabel(QStringLiteral("เมื่อปิดการแสดง label จะแสดงเฉพาะค่าข้อมูล (เช่น \"BILL-001\" แทน "
                                              "\"เลขที่: BILL-001\")"),
                        QStringLiteral("muted"), column));
            first = false;
        }
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(plainLabel(entry.title, QStringLiteral("value"), column));
        texts->addWidget(plainLabel(entry.subtitle, QStringLiteral("caption"), column));
        row->addLayout(texts, 1);
        auto *toggle = new ToggleSwitch(column);
        toggle->setObjectName(QStringLiteral("dotMatrixSwitch_") + entry.flag);
        // Copied into the handler, which runs long after the loop has ended.
        const QString flag = entry.flag;
        connect(toggle, &ToggleSwitch::toggled, this, [this, flag](bool on) { m_state.setFlag(flag, on); });
        row->addWidget(toggle);
        layout->addLayout(row);
        m_switches.insert(entry.flag, toggle);
    }
    layout->addSpacing(AppTheme::kGapLarge);
    layout->addWidget(addSaveButton(column, QStringLiteral("dotMatrixVisibilitySave")));
    layout->addStretch(1);
    return scroll;
}

// Every tab follows the working layout at once: a field whose text no longer reads as its key's
// value (after a drop, a reset or a load) shows the value again; one being typed into that does
// not read as a number yet ("-") is left alone.
void DotMatrixSettingsScreen::sync()
{
    const bool loading = m_state.isLoading();
    // Loading hides the tabs. After a failed load they are shown again, with the error text above
    // them.
    m_stack->setCurrentIndex(loading ? 0 : 1);
    m_reset->setVisible(!loading);
    m_loadError->setText(m_state.loadError());
    m_loadError->setVisible(!m_state.loadError().isEmpty());
    const DotMatrixConfig &config = m_state.config();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        QLineEdit *edit = it.value();
        const double value = DotMatrixSettingsState::number(config, it.key());
        bool ok = false;
        const double shown = edit->text().toDouble(&ok);
        // Compares numbers and not texts: with 12 in the layout, a typed "12.0" is left as it is,
        // so the cursor does not jump. A readable number that differs from the layout is replaced,
        // even in the field with the focus.
        if (ok && shown == value)
            continue;
        // An empty field counts as unreadable too. Once the focus has gone elsewhere, the next
        // sync puts the value back.
        if (!ok && edit->hasFocus())
            continue;
        edit->setText(DotMatrixSettingsState::fieldText(value));
    }
    for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it) {
        // Without the block, setChecked would emit toggled, and the handler would send the value
        // back to the state while its own change is still being shown.
        const QSignalBlocker block(it.value());
        it.value()->setChecked(DotMatrixSettingsState::flag(config, it.key()));
    }
    const bool saving = m_state.isSaving();
    // While a save runs: a white progress mark in place of the save icon.
    const QIcon icon(CustomIcons::materialIcon(saving ? QStringLiteral("autorenew") : QStringLiteral("save"),
        AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    // std::as_const keeps the loop from detaching the shared Qt list.
    for (QPushButton *button : std::as_const(m_saveButtons)) {
        // The state decides whether saving is allowed; the text and icon depend only on whether a
        // save is running.
        button->setEnabled(m_state.canSave());
        button->setText(saving ? QStringLiteral("กำลังบันทึก...") : QStringLiteral("บันทึกการตั้งค่า"));
        button->setIcon(icon);
    }
}

QCoro::Task<void> DotMatrixSettingsScreen::_resetToDefault()
{
    questionkit::Question question;
    question.objectName = QStringLiteral("dotMatrixResetDialog");
    question.icon = QStringLiteral("refresh");
    question.title = QStringLiteral("รีเซ็ตเป็นค่าเริ่มต้น");
    question.text = QStringLiteral("คุณต้องการรีเซ็ตการตั้งค่าทั้งหมดเป็นค่าเริ่มต้นหรือไม่?");
    question.confirmLabel = QStringLiteral("รีเซ็ต");
    // The screen can be destroyed while the question is open. The pointer is then null, and the
    // test after the wait keeps m_state, a member of the screen, from being touched.
    const QPointer<DotMatrixSettingsScreen> self(this);
    auto *dialog = new QuestionDialog(question, this);
    const std::optional<bool> yes = co_await core::askDialog(dialog);
    if (self && yes)
        m_state.resetToDefault();
}

QCoro::Task<void> DotMatrixSettingsScreen::_saveConfig()
{
    // Taken before the wait, because the screen may be gone when the save ends and the snack bar
    // needs it.
    auto alive = core::aliveGuard(this);
    const Outcome outcome = co_await m_state.saveConfig();
    // A failure without a message ends quietly, as there is nothing to tell the user; a failure
    // with a message is shown in the error snack bar below.
    if (!alive || (!outcome.ok && outcome.message.isEmpty()))
        co_return;
    if (outcome.ok)
        core::showSnack(this, QStringLiteral("✅ บันทึกการตั้งค่า Dot Matrix สำเร็จ"), Kind::Success, 4000);
    else
        core::showSnack(this, QStringLiteral("❌ เกิดข้อผิดพลาด: ") + outcome.message, Kind::Error);
}
