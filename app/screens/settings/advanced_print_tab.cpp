/*
 * Edits a working copy of the print settings held by PrintSettingsProvider. takeFrom fills the
 * copy, each control's handler changes one member of it and calls redraw, and redraw sets all
 * controls and labels from the members. The members are therefore the truth and the widgets only
 * their picture. Nothing reaches the provider until the save button hands over the whole copy or a
 * confirmed reset replaces the settings.
 */
#include "screens/settings/advanced_print_tab.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "providers/printing/print_settings_provider.h"
#include "screens/settings/print_tab_layout.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/question_dialog.h"
#include "widgets/toggle_switch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

using Kind = core::SnackBarHost::Kind;
using TE = TranslationExtension;

namespace {

// Rounds halves upward and drops the decimals, so 52.5 becomes "53".
QString whole(double value)
{
    return QString::number(qint64(std::floor(value + 0.5)));
}

// A slider over `from`..`to` that stops only at multiples of `step`.
QSlider *steppedSlider(int from, int to, int step, QWidget *parent, const QString &name)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    // The slider counts steps, not units: 100 to 1000 by 50 gives positions 2 to 20, and position
    // 3 means 150. Both limits should be multiples of the step, since the division drops any
    // remainder.
    slider->setRange(from / step, to / step);
    slider->setPageStep(1);
    slider->setMinimumHeight(AppTheme::kTouchTarget);
    // Kept on the slider so that redraw can turn a value back into a position. The valueChanged
    // handlers multiply by their own 50 or 5, which must match the step given here.
    slider->setProperty("step", step);
    return slider;
}

// Meant for sliders made by steppedSlider. On another one the property is absent and reads as 0,
// and redraw divides by the result.
int stepOf(const QSlider *slider)
{
    return slider->property("step").toInt();
}

} // namespace

AdvancedPrintTab::AdvancedPrintTab(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_holder(scope.get<PrintSettingsProvider>())
{
    setObjectName(QStringLiteral("advancedPrintTab"));
    QWidget *column = nullptr;
    QVBoxLayout *layout = printtabs::scrollingColumn(this, column);
    const auto card = [&](const QString &titleKey, const QString &noteKey, const QString &name) {
        QFrame *frame = nullptr;
        QVBoxLayout *cardLayout = printtabs::headedCard(column, layout, TE::tr(titleKey), name, &frame);
        if (!noteKey.isEmpty())
            cardLayout->addWidget(settingsui::note(TE::tr(noteKey), AppTheme::kSmallPx, frame));
        return std::pair { frame, cardLayout };
    };

    auto [heightCard, heightLayout] = card(QStringLiteral("max_image_height"),
        QStringLiteral("max_image_height_description"), QStringLiteral("heightCard"));
    m_heightLabel = new QLabel(heightCard);
    m_heightLabel->setObjectName(QStringLiteral("maxImageHeightLabel"));
    heightLayout->addWidget(m_heightLabel);
    m_heightSlider = steppedSlider(100, 1000, 50, heightCard, QStringLiteral("maxImageHeightSlider"));
    // Connected only after steppedSlider has set the range. Raising the minimum above 0 moves the
    // slider and emits valueChanged, which would otherwise call redraw before the remaining
    // controls exist.
    connect(m_heightSlider, &QSlider::valueChanged, this, [this](int value) {
        m_maxImageHeight = value * 50;
        redraw();
    });
    heightLayout->addWidget(m_heightSlider);

    auto [dpiCard, dpiLayout]
        = card(QStringLiteral("dpi"), QStringLiteral("dpi_description"), QStringLiteral("dpiCard"));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (int value : { 203, 300 }) {
        auto *button = new QPushButton(QString::number(value) + QStringLiteral(" DPI"), dpiCard);
        button->setObjectName(QStringLiteral("dpi%1Button").arg(value));
        button->setCheckable(true);
        // Clicking a checkable button flips it by itself, even the segment already chosen. redraw
        // then sets both from m_dpi, so exactly the clicked one ends up checked.
        connect(button, &QPushButton::clicked, this, [this, value] {
            m_dpi = value;
            redraw();
        });
        segments->addWidget(button, 1);
        (value == 300 ? m_dpi300 : m_dpi203) = button;
    }
    dpiLayout->addLayout(segments);

    auto [logoCard, logoLayout] = card(QStringLiteral("logo_settings"), QString(), QStringLiteral("logoCard"));
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(settingsui::heading(TE::tr(QStringLiteral("show_logo")), AppTheme::kBodyPx, logoCard), 1);
    m_logoSwitch = new ToggleSwitch(logoCard);
    m_logoSwitch->setObjectName(QStringLiteral("showLogoSwitch"));
    connect(m_logoSwitch, &ToggleSwitch::toggled, this, [this](bool on) {
        m_showLogo = on;
        redraw();
    });
    logoRow->addWidget(m_logoSwitch);
    logoLayout->addLayout(logoRow);
    m_widthSlider
        = addLogoSlider(logoLayout, logoCard, m_widthLabel, 20, 80, QStringLiteral("logoWidthSlider"), m_logoMaxWidth);
    m_logoHeightSlider = addLogoSlider(
        logoLayout, logoCard, m_logoHeightLabel, 10, 50, QStringLiteral("logoHeightSlider"), m_logoMaxHeight);

    m_saveButton = settingsui::wideButton(
        TE::tr(QStringLiteral("save_advanced")), QStringLiteral("save"), column, QStringLiteral("saveAdvancedButton"));
    m_saveButton->setMaximumWidth(800);
    connect(m_saveButton, &QPushButton::clicked, this, &AdvancedPrintTab::_saveAdvanced);
    layout->addWidget(m_saveButton);
    m_resetButton = settingsui::wideButton(
        TE::tr(QStringLiteral("reset_to_default")), QStringLiteral("refresh"), column, QStringLiteral("resetButton"));
    m_resetButton->setMaximumWidth(800);
    AppTheme::setVariant(m_resetButton, QStringLiteral("danger-outlined"));
    connect(m_resetButton, &QPushButton::clicked, this,
        [this] { core::runDetached(_resetToDefault(), QStringLiteral("AdvancedPrintTab")); });
    layout->addWidget(m_resetButton);
    layout->addStretch(1);

    // Must come after all controls are built, because it ends in redraw, which uses every one of
    // them.
    takeFrom(m_holder.settings());
}

// Adds a label and a slider in steps of 5, handing the label back through its reference. The
// handler keeps a reference to the given number and writes to it on each move, so it must be a
// member of this tab, not a local. Position 7 stores 35, which redraw shows in mm.
QSlider *AdvancedPrintTab::addLogoSlider(
    QVBoxLayout *layout, QWidget *card, QLabel *&label, int from, int to, const QString &name, double &pixels)
{
    label = new QLabel(card);
    layout->addWidget(label);
    QSlider *slider = steppedSlider(from, to, 5, card, name);
    connect(slider, &QSlider::valueChanged, this, [this, &pixels](int value) {
        pixels = value * 5;
        redraw();
    });
    layout->addWidget(slider);
    return slider;
}

void AdvancedPrintTab::takeFrom(const PrintSettings &settings)
{
    m_maxImageHeight = settings.maxImageHeight;
    m_dpi = settings.dpi;
    m_showLogo = settings.showLogo;
    m_logoMaxWidth = settings.logoMaxWidth;
    m_logoMaxHeight = settings.logoMaxHeight;
    // No control here shows the mode. It is carried along so that saving writes back the value
    // that was read.
    m_mode = settings.thermalPrinterMode;
    redraw();
}

void AdvancedPrintTab::redraw()
{
    const auto place = [](QSlider *slider, double value) {
        // Without the block, placing the thumb would run the slider's handler and overwrite the
        // member with the rounded value. A stored height of 120 gives 120 / 50 = 2.4, so the thumb
        // stands at position 2 (100), while the label and a later save keep 120. Values beyond the
        // range stop at its end.
        const QSignalBlocker block(slider);
        slider->setValue(int(std::lround(value / stepOf(slider))));
    };
    place(m_heightSlider, m_maxImageHeight);
    place(m_widthSlider, m_logoMaxWidth);
    place(m_logoHeightSlider, m_logoMaxHeight);
    m_heightSlider->setToolTip(whole(m_maxImageHeight) + QStringLiteral(" px"));
    m_heightLabel->setText(
        TE::tr(QStringLiteral("height")) + QStringLiteral(": ") + whole(m_maxImageHeight) + QStringLiteral(" px"));
    m_widthLabel->setText(TE::tr(QStringLiteral("logo_max_width")) + QStringLiteral(": ") + whole(m_logoMaxWidth)
        + QStringLiteral(" mm"));
    m_logoHeightLabel->setText(TE::tr(QStringLiteral("logo_max_height")) + QStringLiteral(": ") + whole(m_logoMaxHeight)
        + QStringLiteral(" mm"));
    // A stored resolution other than the two leaves both segments unchosen.
    for (QPushButton *button : { m_dpi203, m_dpi300 }) {
        const bool chosen = (button == m_dpi300 ? 300 : 203) == m_dpi;
        // setChecked does not emit clicked, so this cannot lead back into redraw.
        button->setChecked(chosen);
        AppTheme::setVariant(button, chosen ? QString() : QStringLiteral("secondary"));
    }
    const QSignalBlocker block(m_logoSwitch);
    m_logoSwitch->setChecked(m_showLogo);
}

void AdvancedPrintTab::_saveAdvanced()
{
    PrintSettingsChanges changes;
    // The cast cuts off a fraction instead of rounding as the label does.
    changes.maxImageHeight = int(m_maxImageHeight);
    changes.dpi = m_dpi;
    changes.showLogo = m_showLogo;
    changes.logoMaxWidth = m_logoMaxWidth;
    changes.logoMaxHeight = m_logoMaxHeight;
    changes.thermalPrinterMode = m_mode;
    if (m_holder.updateSettings(changes))
        core::showSnack(this, TE::tr(QStringLiteral("save_advanced_success")), Kind::Success);
    else
        core::showSnack(this,
            TE::tr(QStringLiteral("error")) + QStringLiteral(": ") + QStringLiteral("บันทึกการตั้งค่าลงเครื่องไม่สำเร็จ"),
            Kind::Error);
}

QCoro::Task<void> AdvancedPrintTab::_resetToDefault()
{
    questionkit::Question question;
    question.objectName = QStringLiteral("resetPrintSettingsDialog");
    question.icon = QStringLiteral("refresh");
    question.title = TE::tr(QStringLiteral("reset_to_default"));
    question.text = TE::tr(QStringLiteral("reset_confirmation"));
    question.cancelLabel = TE::tr(QStringLiteral("cancel"));
    question.confirmLabel = TE::tr(QStringLiteral("reset"));
    // The tab may be destroyed while the question is open, so it is checked through this pointer
    // before any member is used. An empty answer leaves everything as it was.
    const QPointer<AdvancedPrintTab> self(this);
    auto *dialog = new QuestionDialog(question, this);
    const std::optional<bool> yes = co_await core::askDialog(dialog);
    if (!self || !yes)
        co_return;
    // On failure the tab keeps its present values, unsaved edits included.
    if (!m_holder.resetToDefault()) {
        core::showSnack(this,
            TE::tr(QStringLiteral("error")) + QStringLiteral(": ") + QStringLiteral("รีเซ็ตการตั้งค่าไม่สำเร็จ"), Kind::Error);
        co_return;
    }
    // Replaces the whole working copy, the mode included, so a later save does not bring the old
    // values back.
    takeFrom(PrintSettingsProvider::initialSettings());
    core::showSnack(this, TE::tr(QStringLiteral("reset_success")), Kind::Success);
}
