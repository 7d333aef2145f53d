/*
 * Puts a toolbar above a page canvas and ties both to one DotMatrixSettingsState, which is held by
 * reference and must outlive the widget. The handlers write to the state, not to other widgets;
 * the state's changed signal then runs sync(), which copies the picture path, the opacity and the
 * permission to save back into the toolbar. Saving is left to the owner, since the save button
 * merely emits saveRequested. Picking a picture is a coroutine that waits on a dialog, so it
 * checks that the widget still exists before using it again.
 */
#include "screens/dotmatrix/dot_matrix_visual_editor.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/dotmatrix/dot_matrix_settings_state.h"
#include "screens/dotmatrix/dot_matrix_canvas.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"
#include "widgets/dialogs/picture_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

using Kind = core::SnackBarHost::Kind;

namespace {

const core::Logger kLog { QStringLiteral("DotMatrixSettingsScreen") };

QIcon editorIcon(const QString &name, QRgb color)
{
    return QIcon(CustomIcons::materialIcon(name, AppTheme::kIconSize, QColor(color)));
}

} // namespace

DotMatrixVisualEditor::DotMatrixVisualEditor(DotMatrixSettingsState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("dotMatrixVisualEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::kGap);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(AppTheme::kGap, AppTheme::kGap, AppTheme::kGap, 0);
    bar->addWidget(settingsui::iconLabel(QStringLiteral("info"), 20, QColor(AppTheme::kPrimary), this));
    auto *hint = settingsui::note(
        QStringLiteral("ลาก และ วาง องค์ประกอบต่างๆ เพื่อจัดตำแหน่ง (อัพโหลดฟอร์มเพื่อเล็งตำแหน่ง)"), AppTheme::kBodyPx, this);
    hint->setWordWrap(true);
    bar->addWidget(hint, 1);

    m_upload
        = new QPushButton(editorIcon(QStringLiteral("image"), AppTheme::kPrimary), QStringLiteral("อัพโหลดฟอร์ม"), this);
    m_upload->setObjectName(QStringLiteral("dotMatrixUploadForm"));
    m_upload->setToolTip(QStringLiteral("อัพโหลดรูปฟอร์มใบเสร็จเพื่อใช้เป็นพื้นหลังในการจัดตำแหน่ง"));
    AppTheme::setVariant(m_upload, QStringLiteral("secondary"));
    connect(m_upload, &QPushButton::clicked, this,
        [this] { core::runDetached(_pickBackgroundImage(), QStringLiteral("DotMatrixSettingsScreen")); });
    bar->addWidget(m_upload);

    m_remove = new QPushButton(editorIcon(QStringLiteral("clear"), AppTheme::kDanger), QStringLiteral("ลบฟอร์ม"), this);
    m_remove->setObjectName(QStringLiteral("dotMatrixRemoveForm"));
    AppTheme::setVariant(m_remove, QStringLiteral("danger-outlined"));
    connect(m_remove, &QPushButton::clicked, this, &DotMatrixVisualEditor::_removeBackgroundImage);
    bar->addWidget(m_remove);

    m_opacity = new QWidget(this);
    m_opacity->setObjectName(QStringLiteral("dotMatrixOpacity"));
    m_opacity->setFixedWidth(150);
    auto *opacityRow = new QHBoxLayout(m_opacity);
    opacityRow->setContentsMargins(0, 0, 0, 0);
    opacityRow->setSpacing(AppTheme::kGapSmall);
    opacityRow->addWidget(
        settingsui::iconLabel(QStringLiteral("opacity"), 20, QColor(AppTheme::kTextMedium), m_opacity));
    m_slider = new QSlider(Qt::Horizontal, m_opacity);
    m_slider->setObjectName(QStringLiteral("dotMatrixOpacitySlider"));
    // The range is set before valueChanged is connected: a new slider stands at 0, so setRange
    // moves it to 1 and signals, which would otherwise write 0.1 into the state. Positions are
    // tenths, so 7 stores 0.7 and the lowest setting, 0.1, still leaves the picture faintly
    // visible.
    m_slider->setRange(1, 10);
    m_slider->setPageStep(1);
    connect(
        m_slider, &QSlider::valueChanged, this, [this](int tenths) { m_state.setBackgroundOpacity(tenths / 10.0); });
    opacityRow->addWidget(m_slider, 1);
    m_opacityText = new QLabel(m_opacity);
    m_opacityText->setObjectName(QStringLiteral("dotMatrixOpacityText"));
    m_opacityText->setTextFormat(Qt::PlainText);
    AppTheme::setVariant(m_opacityText, QStringLiteral("caption"));
    opacityRow->addWidget(m_opacityText);
    bar->addWidget(m_opacity);

    m_save = new QPushButton(editorIcon(QStringLiteral("save"), AppTheme::kOnPrimary), QStringLiteral("บันทึก"), this);
    m_save->setObjectName(QStringLiteral("dotMatrixEditorSave"));
    connect(m_save, &QPushButton::clicked, this, &DotMatrixVisualEditor::saveRequested);
    bar->addWidget(m_save);
    layout->addLayout(bar);

    m_canvas = new DotMatrixCanvas(m_state, this);
    layout->addWidget(m_canvas, 1);

    // Connected once every widget exists, because sync() uses them unchecked. The direct call
    // fills in the starting values, as the signal reports later changes only.
    connect(&m_state, &core::ChangeNotifier::changed, this, &DotMatrixVisualEditor::sync);
    sync();
}

void DotMatrixVisualEditor::sync()
{
    const bool picture = m_state.backgroundPath().has_value();
    // Loading and removing exclude each other; the opacity control appears along with the remove
    // button.
    m_upload->setVisible(!picture);
    m_remove->setVisible(picture);
    m_opacity->setVisible(picture);
    {
        // Without the blocker, setValue would call setBackgroundOpacity from inside the state's
        // own change signal and store the rounded value: an opacity of 0.75 gives 7.5, rounds to 8
        // and would come back as 0.8.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(int(std::lround(m_state.backgroundOpacity() * 10)));
    }
    m_opacityText->setText(DotMatrixSettingsState::opacityText(m_state.backgroundOpacity()));
    m_save->setEnabled(m_state.canSave());
}

QCoro::Task<void> DotMatrixVisualEditor::_pickBackgroundImage()
{
    // Taken before the first wait, since the tab can be destroyed while the picker is open. Ending
    // the picker without a choice leaves the current picture as it is.
    auto alive = core::aliveGuard(this);
    try {
        const std::optional<PickedPicture> picked
            = co_await PicturePicker::pickImage(this, PicturePicker::Limits { 1200, 0, 100 });
        if (!alive || !picked)
            co_return;
        m_state.setBackgroundPath(picked->path);
        core::showSnack(this, QStringLiteral("โหลดรูปพื้นหลังสำเร็จ"), Kind::Success, 2000);
    } catch (const std::exception &error) {
        const QString text = settingsui::failureText(error);
        // Logged even when the widget is gone, because the logger does not depend on it; the
        // message on screen does, so it is shown only while the guard holds.
        kLog.given(QStringLiteral("Error picking image: ") + text);
        if (alive)
            core::showSnack(this, QStringLiteral("เกิดข้อผิดพลาด: ") + text, Kind::Error);
    }
}

void DotMatrixVisualEditor::_removeBackgroundImage()
{
    m_state.setBackgroundPath(std::nullopt);
}
