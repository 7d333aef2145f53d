/*
 * Shows the form for a serial weighing scale: port, line settings, timeout and an on/off switch,
 * with buttons to test the connection and to save. WeightScaleConfigState holds the values; the
 * box and switch handlers write each change into it, and its changed signal leads to redraw(). The
 * timeout is the exception and stays in its text field until a test or a save reads it. Loading,
 * testing and saving are coroutines run detached, and each checks that the screen still exists
 * before touching it after a wait.
 */
#include "screens/settings/weight_scale_config_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/devices/weight_scale_provider.h"
#include "providers/settings/weight_scale_config_state.h"
#include "theme/app_theme.h"
#include "utils/weight_scale_form.h"
#include "widgets/detail_kit.h"
#include "widgets/loading_page.h"
#include "widgets/page_scaffold.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

const QString kOwner = QStringLiteral("WeightScaleConfigScreen");
// These lower-case texts are the item data and go to the state as they are; the box shows them in
// capitals, "none" as "NONE".
const QStringList kParities { QStringLiteral("none"), QStringLiteral("even"), QStringLiteral("odd"),
    QStringLiteral("mark"), QStringLiteral("space") };

// Selects the entry whose data equals `value`, leaving the box as it is when there is none.
void selectData(QComboBox *box, const QVariant &value)
{
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

WeightScaleConfigScreen::WeightScaleConfigScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(new WeightScaleConfigState(scope.get<WeightScaleProvider>(), this))
{
    setObjectName(QStringLiteral("weightScaleConfigScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("ตั้งค่าเครื่องชั่งดิจิตอล"));
    if (QToolButton *menu = scaffold->menuButton())
        menu->setToolTip(QStringLiteral("เมนูทั้งหมด"));
    m_refresh = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช COM Ports"));
    m_refresh->setObjectName(QStringLiteral("refreshPortsButton"));
    connect(m_refresh, &QToolButton::clicked, this, &WeightScaleConfigScreen::_refreshPorts);

    m_stack = new QStackedWidget(scaffold->body());
    m_stack->setObjectName(QStringLiteral("weightScaleBody"));
    // The order matters: redraw() shows page 0 while loading and page 1, the form, otherwise.
    m_stack->addWidget(buildLoadingPage(m_stack));
    m_stack->addWidget(buildForm());
    scaffold->bodyLayout()->addWidget(m_stack);

    connect(m_state, &core::ChangeNotifier::changed, this, &WeightScaleConfigScreen::redraw);
    // Needs the finished form, since it writes to the status card, the switch and the test button
    // that buildForm() creates.
    redraw();
    // Both steps can end in fillPortBox(), so a listed configured port gets selected whether the
    // configuration or the port list arrives first.
    core::afterFrame(this, [this] {
        core::runDetached(_loadConfig(), kOwner);
        _loadAvailablePorts();
    });
}

WeightScaleConfigScreen::~WeightScaleConfigScreen() = default;

// This getter and the ones down to ports() read m_state and not the widgets. The handlers write
// each change there, so unsaved choices are included.
QString WeightScaleConfigScreen::selectedPort() const
{
    return m_state->port();
}

int WeightScaleConfigScreen::baudRate() const
{
    return m_state->baudRate();
}

QString WeightScaleConfigScreen::parity() const
{
    return m_state->parity();
}

int WeightScaleConfigScreen::stopBits() const
{
    return m_state->stopBits();
}

int WeightScaleConfigScreen::dataBits() const
{
    return m_state->dataBits();
}

bool WeightScaleConfigScreen::isEnabledSwitchOn() const
{
    return m_state->isEnabled();
}

QStringList WeightScaleConfigScreen::ports() const
{
    return m_state->ports();
}

QWidget *WeightScaleConfigScreen::buildForm()
{
    auto *scroll = new QScrollArea(m_stack);
    scroll->setObjectName(QStringLiteral("weightScaleForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *column = new QWidget(scroll);
    column->setMaximumWidth(720);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(AppTheme::kGapMedium);
    layout->addWidget(buildStatusCard());

    m_portBox = addChoice(
        column, QStringLiteral("portBox"), QStringLiteral("COM Port"), QStringLiteral("พอร์ตที่เชื่อมต่อกับเครื่องชั่ง"));
    // clear() sets the index to -1, which has no item data, hence the check. The signal also comes
    // from changes made in code, so fillPortBox() blocks it.
    connect(m_portBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_state->setPort(m_portBox->itemData(index).toString());
    });
    m_baudBox
        = addChoice(column, QStringLiteral("baudBox"), QStringLiteral("Baud Rate"), QStringLiteral("ความเร็วการสื่อสาร"));
    // Filled before the handler is connected: the first item added to an empty box becomes current
    // and emits currentIndexChanged, which would put the first rate into the state. The parity,
    // stop bit and data bit boxes below keep the same order.
    for (const int rate : WeightScaleForm::kBaudRates)
        m_baudBox->addItem(QString::number(rate), rate);
    connect(m_baudBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_state->setBaudRate(m_baudBox->itemData(index).toInt());
    });

    auto *line = new QWidget(column);
    // This row is horizontal, so addChoice() does not place the cells in it; they are gathered and
    // added below.
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    m_parityBox = addChoice(line, QStringLiteral("parityBox"), QStringLiteral("Parity"), QString());
    for (const QString &parity : kParities)
        m_parityBox->addItem(parity.toUpper(), parity);
    m_stopBitsBox = addChoice(line, QStringLiteral("stopBitsBox"), QStringLiteral("Stop Bits"), QString());
    for (const int bits : { 1, 2 })
        m_stopBitsBox->addItem(QString::number(bits), bits);
    m_dataBitsBox = addChoice(line, QStringLiteral("dataBitsBox"), QStringLiteral("Data Bits"), QString());
    for (const int bits : { 5, 6, 7, 8 })
        m_dataBitsBox->addItem(QString::number(bits), bits);
    // Finds the cells by the object name that addChoice() gives them, in order of creation; the
    // equal stretch shares the width among them.
    for (QWidget *cell : line->findChildren<QWidget *>(QStringLiteral("choiceCell"), Qt::FindDirectChildrenOnly))
        row->addWidget(cell, 1);
    layout->addWidget(line);
    connect(m_parityBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_state->setParity(m_parityBox->itemData(index).toString());
    });
    connect(m_stopBitsBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_state->setStopBits(m_stopBitsBox->itemData(index).toInt());
    });
    connect(m_dataBitsBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_state->setDataBits(m_dataBitsBox->itemData(index).toInt());
    });

    layout->addWidget(detailkit::line(QStringLiteral("Timeout (วินาที)"), QStringLiteral("fieldLabel"), column));
    // 0.1 stands here until a configuration is loaded. No handler passes the timeout to the state:
    // _testConnection() and _saveConfig() read it from this field.
    m_timeout = new QLineEdit(WeightScaleForm::timeoutText(0.1), column);
    m_timeout->setObjectName(QStringLiteral("timeoutField"));
    m_timeout->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(m_timeout);
    m_timeoutError = detailkit::line(QString(), QStringLiteral("error"), column);
    m_timeoutError->setObjectName(QStringLiteral("timeoutError"));
    // Shown only when _saveConfig() refuses the timeout.
    m_timeoutError->hide();
    layout->addWidget(m_timeoutError);
    layout->addWidget(
        detailkit::line(QStringLiteral("เวลารอการตอบสนอง (แนะนำ 0.1)"), QStringLiteral("caption"), column));

    m_testButton = new QPushButton(column);
    m_testButton->setObjectName(QStringLiteral("testConnectionButton"));
    AppTheme::setVariant(m_testButton, QStringLiteral("secondary"));
    connect(m_testButton, &QPushButton::clicked, this, [this] { core::runDetached(_testConnection(), kOwner); });
    layout->addSpacing(AppTheme::kGap);
    layout->addWidget(m_testButton);
    m_saveButton = new QPushButton(QStringLiteral("บันทึกการตั้งค่า"), column);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setIcon(
        CustomIcons::materialIcon(QStringLiteral("save"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { core::runDetached(_saveConfig(), kOwner); });
    layout->addWidget(m_saveButton);
    layout->addWidget(buildInfoCard());
    layout->addStretch(1);
    // Set once the column has its layout, as QScrollArea requires; the scroll area owns the
    // column.
    scroll->setWidget(column);
    return scroll;
}

// Makes a titled cell with an empty box, which the caller fills and connects. The parent must
// already have its layout, because the layout's type decides whether the cell is added here: a
// vertical one takes it at once, any other leaves it to the caller. An empty help text gives no
// caption.
QComboBox *WeightScaleConfigScreen::addChoice(
    QWidget *parent, const QString &name, const QString &title, const QString &help)
{
    auto *cell = new QWidget(parent);
    cell->setObjectName(QStringLiteral("choiceCell"));
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::kGapSmall);
    layout->addWidget(detailkit::line(title, QStringLiteral("fieldLabel"), cell));
    auto *box = new QComboBox(cell);
    box->setObjectName(name);
    layout->addWidget(box);
    if (!help.isEmpty())
        layout->addWidget(detailkit::line(help, QStringLiteral("caption"), cell));
    // Cells of the one-line row are laid out by their row; the others stand in the column.
    if (auto *column = qobject_cast<QVBoxLayout *>(parent->layout()))
        column->addWidget(cell);
    return box;
}

QFrame *WeightScaleConfigScreen::buildStatusCard()
{
    m_statusCard = new QFrame(this);
    m_statusCard->setObjectName(QStringLiteral("statusCard"));
    auto *layout = new QHBoxLayout(m_statusCard);
    layout->setContentsMargins(
        AppTheme::kCardPadding, AppTheme::kCardPadding, AppTheme::kCardPadding, AppTheme::kCardPadding);
    m_statusIcon = new QLabel(m_statusCard);
    layout->addWidget(m_statusIcon);
    auto *texts = new QVBoxLayout;
    m_statusTitle = detailkit::line(QString(), QStringLiteral("subtitle"), m_statusCard);
    m_statusTitle->setObjectName(QStringLiteral("statusTitle"));
    m_statusLine = detailkit::line(QString(), QStringLiteral("muted"), m_statusCard);
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    texts->addWidget(m_statusTitle);
    texts->addWidget(m_statusLine);
    layout->addLayout(texts, 1);
    m_switch = new ToggleSwitch(m_statusCard);
    m_switch->setObjectName(QStringLiteral("enabledSwitch"));
    // toggled also fires on setChecked(), so redraw() blocks the switch's signals; without that,
    // drawing a changed state would call back into this handler.
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        m_state->setEnabled(on);
        redraw();
    });
    layout->addWidget(m_switch);
    return m_statusCard;
}

QFrame *WeightScaleConfigScreen::buildInfoCard()
{
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("infoCard"));
    AppTheme::setVariant(card, QStringLiteral("panel"), QStringLiteral("info"));
    auto *layout = new QVBoxLayout(card);
    layout->addWidget(detailkit::line(QStringLiteral("คำแนะนำ"), QStringLiteral("accentStrong"), card));
    for (const QString &line :
        { QStringLiteral("• การตั้งค่าจะถูกเก็บในเครื่องและไม่ถูกลบแม้ logout"), QStringLiteral("• ควรทดสอบการเชื่อมต่อก่อนเปิดใช้งาน"),
            QStringLiteral("• ค่าเริ่มต้นที่แนะนำ: Baud Rate 9600, Parity None, Stop Bits 1, Data Bits 8"),
            QStringLiteral("• กดรีเฟรชเพื่อค้นหา COM Ports ที่พร้อมใช้งาน") }) {
        QLabel *text = detailkit::line(line, QStringLiteral("info"), card);
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    return card;
}

// Draws the page, the status card, the switch and the test button from m_state. The boxes and the
// timeout are left alone, so a change notice does not disturb what the user is entering;
// takeConfig() and fillPortBox() set those.
void WeightScaleConfigScreen::redraw()
{
    m_stack->setCurrentIndex(m_state->isLoading() ? 0 : 1);
    const bool enabled = m_state->isEnabled();
    AppTheme::setVariant(
        m_statusCard, QStringLiteral("panel"), enabled ? QStringLiteral("success") : QStringLiteral("neutral"));
    m_statusIcon->setPixmap(
        CustomIcons::materialIcon(enabled ? QStringLiteral("check_circle") : QStringLiteral("cancel"), 32,
            QColor(enabled ? AppTheme::kSuccess : AppTheme::kTextHint)));
    m_statusTitle->setText(enabled ? QStringLiteral("เปิดใช้งาน") : QStringLiteral("ปิดใช้งาน"));
    m_statusLine->setText(enabled ? QStringLiteral("เครื่องชั่งพร้อมใช้งาน") : QStringLiteral("เครื่องชั่งไม่พร้อมใช้งาน"));
    {
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(enabled);
    }
    const bool testing = m_state->isTesting();
    m_testButton->setEnabled(!testing);
    m_testButton->setText(testing ? QStringLiteral("กำลังทดสอบ...") : QStringLiteral("ทดสอบการเชื่อมต่อ"));
    m_testButton->setIcon(
        CustomIcons::materialIcon(testing ? QStringLiteral("hourglass_empty") : QStringLiteral("cable"),
            AppTheme::kIconSize, QColor(testing ? AppTheme::kTextHint : AppTheme::kPrimary)));
}

void WeightScaleConfigScreen::fillPortBox()
{
    // Without the block, the first added item would become current and its handler would call
    // setPort(). With COM1 and COM3 listed and COM3 in the state, the state would turn to COM1
    // before selectData() reads it.
    const QSignalBlocker blocker(m_portBox);
    m_portBox->clear();
    for (const QString &port : m_state->ports())
        m_portBox->addItem(port, port);
    selectData(m_portBox, m_state->port());
}

// Runs after load(). Only the timeout is taken from the argument; the rest is read from m_state.
// The signals of the last four boxes are not blocked, so a moved selection writes back the value
// that the state already holds.
void WeightScaleConfigScreen::takeConfig(const WeightScaleConfig &config)
{
    m_timeout->setText(WeightScaleForm::timeoutText(config.timeout));
    fillPortBox();
    selectData(m_baudBox, m_state->baudRate());
    selectData(m_parityBox, m_state->parity());
    selectData(m_stopBitsBox, m_state->stopBits());
    selectData(m_dataBitsBox, m_state->dataBits());
    redraw();
}

QCoro::Task<void> WeightScaleConfigScreen::_loadConfig()
{
    auto alive = core::aliveGuard(this);
    const std::optional<WeightScaleConfig> config = co_await m_state->load();
    // The screen may be gone after the wait, so alive is tested first. Without a configuration the
    // form keeps its initial entries.
    if (!alive || !config)
        co_return;
    takeConfig(*config);
}

// The list is read into the state first, because fillPortBox() takes both the ports and the
// selection from there.
void WeightScaleConfigScreen::_loadAvailablePorts()
{
    m_state->loadPorts();
    fillPortBox();
}

// Manual refresh; the call at start-up goes to _loadAvailablePorts() directly and so shows no
// message.
void WeightScaleConfigScreen::_refreshPorts()
{
    _loadAvailablePorts();
    core::showSnack(this, QStringLiteral("รีเฟรช COM Ports แล้ว"), Kind::Info, 1000);
}

QCoro::Task<void> WeightScaleConfigScreen::_testConnection()
{
    const std::optional<double> timeout = WeightScaleForm::parseTimeout(m_timeout->text());
    // An unreadable timeout or a test still running ends the task here, so a second test does not
    // rest on the button being disabled.
    if (!timeout || m_state->isTesting())
        co_return;
    auto alive = core::aliveGuard(this);
    const double seconds = *timeout;
    const ConnectionTestResult result = co_await m_state->test(seconds);
    if (!alive)
        co_return;
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("connectionTestDialog"));
    // open() returns at once and the dialog lives on after this task, so it deletes itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    auto *layout = new QVBoxLayout(dialog);
    QLabel *title = detailkit::line(result.success ? QStringLiteral("✅ เชื่อมต่อสำเร็จ") : QStringLiteral("❌ เชื่อมต่อล้มเหลว"),
        QStringLiteral("title"), dialog);
    title->setObjectName(QStringLiteral("testTitle"));
    QLabel *message = detailkit::line(result.message, QStringLiteral("text"), dialog);
    message->setObjectName(QStringLiteral("testMessage"));
    message->setWordWrap(true);
    auto *ok = new QPushButton(QStringLiteral("ตกลง"), dialog);
    ok->setObjectName(QStringLiteral("okButton"));
    AppTheme::setVariant(ok, QStringLiteral("text"));
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addWidget(ok, 0, Qt::AlignRight);
    dialog->setMinimumWidth(360);
    dialog->open();
}

QCoro::Task<void> WeightScaleConfigScreen::_saveConfig()
{
    // The error text, its visibility and the field's mark are set on each attempt, so a valid
    // timeout also removes an earlier error.
    const std::optional<QString> error = WeightScaleForm::timeoutError(m_timeout->text());
    m_timeoutError->setText(error.value_or(QString()));
    m_timeoutError->setVisible(error.has_value());
    AppTheme::setError(m_timeout, error.has_value());
    if (error)
        co_return;
    auto alive = core::aliveGuard(this);
    // Dereferenced without a check: this relies on parseTimeout() reading every text that
    // timeoutError() accepts, so the two must agree.
    const double timeout = *WeightScaleForm::parseTimeout(m_timeout->text());
    // Only the timeout is passed; the other values are already in m_state through the box handlers
    // and the switch.
    const bool saved = co_await m_state->save(timeout);
    if (!alive)
        co_return;
    core::showSnack(this, saved ? QStringLiteral("บันทึกการตั้งค่าสำเร็จ") : QStringLiteral("เกิดข้อผิดพลาดในการบันทึก"),
        saved ? Kind::Success : Kind::Error);
}
