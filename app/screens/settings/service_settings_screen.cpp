/*
 * Shows and edits the shop's working hours for resources, with the values held in a
 * ServiceSettingsState and not in the widgets. A picker or drop-down calls a setter, the setter
 * changes the state, and redraw() fills the rows, boxes and summary from it again. Loading and
 * saving are coroutines run detached from the first frame, the refresh button and the save button;
 * both check that the page still exists after waiting. A stack switches between the loading page
 * and the form.
 */
#include "screens/settings/service_settings_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/settings/service_settings_state.h"
#include "providers/settings/settings_provider.h"
#include "providers/settings/working_hours.h"
#include "theme/app_theme.h"
#include "widgets/list_page_kit.h"
#include "widgets/loading_page.h"
#include "widgets/page_scaffold.h"
#include "widgets/tap_row.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

// Minutes and label of each precision offered. Keep them in ascending order: syncPrecisionBox()
// finds the place for an extra entry by looking for the first larger number.
const QList<std::pair<int, QString>> kPrecisions {
    { 1, QStringLiteral("1 นาที") },
    { 10, QStringLiteral("10 นาที") },
    { 15, QStringLiteral("15 นาที") },
    { 30, QStringLiteral("30 นาที") },
    { 60, QStringLiteral("60 นาที (1 ชั่วโมง)") },
};
// The first part is the word kept in the setting, the second the label the user sees. Changing a
// word here would make hours stored with the old word appear as an unknown rounding.
const QList<std::pair<QString, QString>> kRoundings {
    { QStringLiteral("up"), QStringLiteral("ปัดขึ้น") },
    { QStringLiteral("down"), QStringLiteral("ปัดลง") },
    { QStringLiteral("half"), QStringLiteral("เกินครึ่งปัดขึ้น น้อยกว่าครึ่งปัดลง") },
};

QLabel *serviceSettingsFieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setVariant(label, QStringLiteral("fieldLabel"));
    label->setContentsMargins(0, AppTheme::kGap, 0, 0);
    return label;
}

} // namespace

// The state is a child of the page and is deleted with it. The form has to be built before
// redraw(), which writes to its labels and boxes without checking for null.
ServiceSettingsScreen::ServiceSettingsScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(new ServiceSettingsState(scope.get<SettingsProvider>(), this))
{
    setObjectName(QStringLiteral("serviceSettingsScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("ตั้งค่าการบริการ"));
    listpage::addMenus(scaffold, this).drawerButton->setObjectName(QStringLiteral("serviceSettingsDrawerButton"));
    QToolButton *refresh = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    refresh->setObjectName(QStringLiteral("refreshButton"));
    // Refresh runs the same load as the first frame, so values not yet saved can be replaced by
    // the loaded ones.
    connect(refresh, &QToolButton::clicked, this,
        [this] { core::runDetached(_loadSettings(), QStringLiteral("ServiceSettingsScreen")); });

    // The order of adding fixes the indexes that setLoading() uses: the loading page is 0 and the
    // scrolling form is 1.
    m_stack = new QStackedWidget(scaffold->body());
    m_stack->addWidget(buildLoadingPage(m_stack));

    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *column = new QWidget(scroll);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->addWidget(_buildResourceWorkingHoursSettings());
    columnLayout->addStretch(1);
    scroll->setWidget(column);
    m_stack->addWidget(scroll);
    scaffold->bodyLayout()->addWidget(m_stack);

    // The loading page is in front from the start, while redraw() already fills the hidden form
    // with the state's initial values. The load itself waits for the first frame, so the page
    // appears before the work begins.
    setLoading(true);
    redraw();
    core::afterFrame(this, [this] { core::runDetached(_loadSettings(), QStringLiteral("ServiceSettingsScreen")); });
}

ServiceSettingsScreen::~ServiceSettingsScreen() = default;

// Creates the card and, on the way, sets the members that redraw() fills: both time labels through
// timeRow(), the two boxes and the summary. The boxes stay empty here, because the sync methods
// own their entries.
QWidget *ServiceSettingsScreen::_buildResourceWorkingHoursSettings()
{
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("resourceHoursCard"));
    AppTheme::setVariant(card, QStringLiteral("card"));
    card->setMaximumWidth(720);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge);
    layout->setSpacing(AppTheme::kGap);

    auto *heading = new QLabel(TranslationExtension::tr(QStringLiteral("resource_settings")), card);
    AppTheme::setVariant(heading, QStringLiteral("title"));
    layout->addWidget(heading);
    auto *subheading = new QLabel(TranslationExtension::tr(QStringLiteral("resource_settings")), card);
    AppTheme::setVariant(subheading, QStringLiteral("muted"));
    layout->addWidget(subheading);

    layout->addWidget(serviceSettingsFieldLabel(QStringLiteral("เวลาเริ่มต้น"), card));
    layout->addWidget(timeRow(QStringLiteral("startTimeRow"), true));
    layout->addWidget(serviceSettingsFieldLabel(QStringLiteral("เวลาสิ้นสุด"), card));
    layout->addWidget(timeRow(QStringLiteral("endTimeRow"), false));

    layout->addWidget(serviceSettingsFieldLabel(QStringLiteral("ความละเอียดของเวลา"), card));
    m_precisionBox = new QComboBox(card);
    m_precisionBox->setObjectName(QStringLiteral("precisionBox"));
    // activated comes only from a user's choice, so refilling the box in redraw() does not call
    // setPrecision() again. The number is taken from the item's data, since the label also carries
    // the unit.
    connect(m_precisionBox, &QComboBox::activated, this,
        [this](int index) { setPrecision(m_precisionBox->itemData(index).toInt()); });
    layout->addWidget(m_precisionBox);

    layout->addWidget(serviceSettingsFieldLabel(QStringLiteral("การปัดเศษเวลา"), card));
    m_roundingBox = new QComboBox(card);
    m_roundingBox->setObjectName(QStringLiteral("roundingBox"));
    // The item's data is the stored word, for example "up", while the label is only for display.
    connect(m_roundingBox, &QComboBox::activated, this,
        [this](int index) { setRounding(m_roundingBox->itemData(index).toString()); });
    layout->addWidget(m_roundingBox);

    auto *summaryBox = new QFrame(card);
    summaryBox->setObjectName(QStringLiteral("summaryBox"));
    AppTheme::setVariant(summaryBox, QStringLiteral("panel"), QStringLiteral("info"));
    auto *summaryLayout = new QVBoxLayout(summaryBox);
    auto *example = new QLabel(QStringLiteral("ตัวอย่าง"), summaryBox);
    AppTheme::setVariant(example, QStringLiteral("accentStrong"));
    summaryLayout->addWidget(example);
    m_summary = new QLabel(summaryBox);
    m_summary->setObjectName(QStringLiteral("summaryText"));
    m_summary->setWordWrap(true);
    summaryLayout->addWidget(m_summary);
    layout->addSpacing(AppTheme::kGapMedium);
    layout->addWidget(summaryBox);

    m_saveButton = new QPushButton(QStringLiteral("บันทึกการตั้งค่า"), card);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    // The button starts a detached coroutine, so the click returns at once and the result arrives
    // later as a snack bar.
    connect(m_saveButton, &QPushButton::clicked, this,
        [this] { core::runDetached(_saveResourceWorkingHours(), QStringLiteral("ServiceSettingsScreen")); });
    layout->addSpacing(AppTheme::kGap);
    layout->addWidget(m_saveButton);
    return card;
}

// Makes a tappable row for one end of the hours. `start` decides both which time a tap edits and
// which member keeps the text label, so the method must be called once for each end before the
// first redraw().
QWidget *ServiceSettingsScreen::timeRow(const QString &name, bool start)
{
    auto *row = new TapRow([this, start] { pickTime(start); }, this);
    row->setObjectName(name);
    AppTheme::setVariant(row, QStringLiteral("tapField"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(AppTheme::kGapMedium, AppTheme::kGap, AppTheme::kGapMedium, AppTheme::kGap);
    auto *icon = new QLabel(row);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("access_time"), 22, QColor(AppTheme::kTextMedium)));
    layout->addWidget(icon);
    auto *text = new QLabel(row);
    text->setObjectName(name + QStringLiteral("Text"));
    AppTheme::setVariant(text, QStringLiteral("value"));
    layout->addWidget(text, 1);
    auto *change = new QLabel(QStringLiteral("เปลี่ยน"), row);
    AppTheme::setVariant(change, QStringLiteral("accent"));
    layout->addWidget(change);
    (start ? m_startText : m_endText) = text;
    return row;
}

// Edits one end of the hours in a dialog of its own. The state changes only on OK; Cancel or
// closing the dialog leaves it as it was.
void ServiceSettingsScreen::pickTime(bool start)
{
    const TimeOfDay current = start ? m_state->hours().start : m_state->hours().end;
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("timePickerDialog"));
    // A new dialog is made for each tap and deletes itself on closing, so no pointer to it is
    // kept.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(start ? QStringLiteral("เวลาเริ่มต้น") : QStringLiteral("เวลาสิ้นสุด"));
    auto *layout = new QVBoxLayout(dialog);
    // QTime is invalid outside 0 to 23 hours and 0 to 59 minutes, so stored values are first
    // brought into range: an end of 24:00 opens as 23:00. The state keeps 24:00 unless the user
    // presses OK.
    auto *edit = new QTimeEdit(QTime(qBound(0, current.hour, 23), qBound(0, current.minute, 59)), dialog);
    edit->setObjectName(QStringLiteral("timePickerEdit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // open() does not wait, so the choice is collected here when the dialog is accepted. Deletion
    // on close goes through the event loop, so `edit` still exists at this point.
    connect(dialog, &QDialog::accepted, this, [this, edit, start] {
        const TimeOfDay picked { edit->time().hour(), edit->time().minute() };
        start ? setStartTime(picked) : setEndTime(picked);
    });
    dialog->open();
}

// ---------------------------------------------------------------------------------------------
// Values

void ServiceSettingsScreen::setStartTime(TimeOfDay time)
{
    m_state->setStartTime(time);
    redraw();
}

void ServiceSettingsScreen::setEndTime(TimeOfDay time)
{
    m_state->setEndTime(time);
    redraw();
}

void ServiceSettingsScreen::setPrecision(int minutes)
{
    m_state->setPrecision(minutes);
    redraw();
}

void ServiceSettingsScreen::setRounding(const QString &rounding)
{
    m_state->setRounding(rounding);
    redraw();
}

QString ServiceSettingsScreen::summaryText() const
{
    return m_state->summaryText();
}

// A stored precision outside the five entries gets an entry of its own, in numeric order, so the
// drop-down always shows what will be saved.
void ServiceSettingsScreen::syncPrecisionBox()
{
    // A copy, so an extra entry lasts for this call only and the shared list stays as declared.
    QList<std::pair<int, QString>> entries = kPrecisions;
    const int precision = m_state->hours().precision;
    const bool known
        = std::any_of(entries.cbegin(), entries.cend(), [precision](const auto &e) { return e.first == precision; });
    if (!known) {
        // The first larger entry marks the place: 45 goes before 60, and 5 between 1 and 10. For
        // 90 nothing is larger, the search gives end(), and the entry is added last.
        const auto at
            = std::find_if(entries.begin(), entries.end(), [precision](const auto &e) { return e.first > precision; });
        entries.insert(at, { precision, QString::number(precision) + QStringLiteral(" นาที") });
    }
    const QSignalBlocker block(m_precisionBox);
    m_precisionBox->clear();
    for (const auto &[minutes, label] : std::as_const(entries))
        m_precisionBox->addItem(label, minutes);
    // The lookup finds an entry in each case, because an unknown precision was added above.
    m_precisionBox->setCurrentIndex(m_precisionBox->findData(precision));
}

// Works like syncPrecisionBox(), but an unknown word is added at the end, as words have no numeric
// order, and serves as its own label.
void ServiceSettingsScreen::syncRoundingBox()
{
    QList<std::pair<QString, QString>> entries = kRoundings;
    const QString rounding = m_state->hours().rounding;
    const bool known
        = std::any_of(entries.cbegin(), entries.cend(), [&rounding](const auto &e) { return e.first == rounding; });
    if (!known)
        entries.append({ rounding, rounding });
    const QSignalBlocker block(m_roundingBox);
    m_roundingBox->clear();
    for (const auto &[word, label] : std::as_const(entries))
        m_roundingBox->addItem(label, word);
    m_roundingBox->setCurrentIndex(m_roundingBox->findData(rounding));
}

// Reads everything from the state, so it can be called after any change and repeated without
// effect. The boxes are refilled each time, because their entries depend on the current values.
void ServiceSettingsScreen::redraw()
{
    m_startText->setText(WorkingHours::timeText(m_state->hours().start));
    m_endText->setText(WorkingHours::timeText(m_state->hours().end));
    syncPrecisionBox();
    syncRoundingBox();
    m_summary->setText(summaryText());
}

// Changes only which page is in front. isLoading() asks the state instead, so the two are separate
// facts.
void ServiceSettingsScreen::setLoading(bool loading)
{
    m_stack->setCurrentIndex(loading ? 0 : 1);
}

bool ServiceSettingsScreen::isLoading() const
{
    return m_state->isLoading();
}

// This getter and the three after it give the state's current values, including edits that are not
// saved yet.
TimeOfDay ServiceSettingsScreen::startTime() const
{
    return m_state->hours().start;
}

TimeOfDay ServiceSettingsScreen::endTime() const
{
    return m_state->hours().end;
}

int ServiceSettingsScreen::precision() const
{
    return m_state->hours().precision;
}

QString ServiceSettingsScreen::rounding() const
{
    return m_state->hours().rounding;
}

// ---------------------------------------------------------------------------------------------
// Load and save

QCoro::Task<void> ServiceSettingsScreen::_loadSettings()
{
    // Taken before the first wait, because the user can leave the page while the load runs and
    // `this` may then be gone.
    auto alive = core::aliveGuard(this);
    // A QCoro task starts running when it is called, so the load is already under way when the
    // loading page comes to the front; the wait follows below.
    QCoro::Task<bool> loading = m_state->load();
    setLoading(true);
    const bool loaded = co_await std::move(loading);
    // The guard is tested first: after a wait no member may be touched until it is known that the
    // page still exists.
    if (!alive || !loaded)
        co_return;
    setLoading(false);
    redraw();
}

QCoro::Task<void> ServiceSettingsScreen::_saveResourceWorkingHours()
{
    auto alive = core::aliveGuard(this);
    const ServiceSettingsState::Saved saved = co_await m_state->save();
    if (!alive)
        co_return;
    // The save has finished by now, so a page without a snack bar host loses only the message, not
    // the saved values.
    auto *snack = core::SnackBarHost::of(this);
    if (!snack)
        co_return;
    // The state supplies the text for both outcomes; the page only picks the colour by `done`.
    snack->show(saved.message, saved.done ? Kind::Success : Kind::Error);
}
