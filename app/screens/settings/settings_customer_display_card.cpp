/*
 * Lets staff set how long the customer display stays idle before it shows a picture, and which
 * picture that is. The constructor builds the widgets, and redraw() derives what they show from
 * the picked picture, the stored address, the upload flag and the host's permission. Picking an
 * image only changes this card; submit() checks the time and then starts a coroutine that uploads
 * a new pick, saves time and address as one JSON setting and tells the display window to reload.
 * Both coroutines can outlive the card, so they test an alive guard after each wait before
 * touching members.
 */
#include "screens/settings/settings_customer_display_card.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "core/window_messenger.h"
#include "icons/custom_icons.h"
#include "models/settings/customer_screen_config.h"
#include "providers/settings/settings_page_state.h"
#include "screens/settings/settings_card_host.h"
#include "screens/settings/settings_card_widgets.h"
#include "screens/settings/settings_picture_view.h"
#include "theme/app_theme.h"
#include "utils/image_url_helper.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

const core::Logger kLog { QStringLiteral("SettingsScreen") };
const QColor kBlue(AppTheme::kPrimary);
// The error text in validate() spells out the same 5, so the two have to change together.
constexpr int kMinimumSeconds = 5;

// Keeps ASCII digits only, so "1a2" becomes "12" and Thai digits are dropped. QChar::isDigit()
// would let Thai digits through, which toInt() in validate() cannot read.
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

} // namespace

SettingsCustomerDisplayCard::SettingsCustomerDisplayCard(SettingsCardHost &host, QWidget *parent)
    : QFrame(parent)
    , m_host(host)
{
    auto *layout = settingsui::cardLayout(this, QStringLiteral("customerDisplayCard"));

    auto *top = new QHBoxLayout;
    top->setSpacing(AppTheme::kGapMedium);
    top->addWidget(settingsui::tintedIcon(QStringLiteral("tv"), kBlue, QString(), this));
    auto *titles = new QVBoxLayout;
    titles->addWidget(settingsui::heading(QStringLiteral("Customer Display Settings"), AppTheme::kSubtitlePx, this));
    titles->addWidget(
        settingsui::note(QStringLiteral("ตั้งค่าหน้าจอแสดงผลสำหรับลูกค้า (Idle Media)"), AppTheme::kSmallPx, this));
    top->addLayout(titles, 1);
    layout->addLayout(top);
    auto *divider = new QFrame(this);
    AppTheme::setVariant(divider, QStringLiteral("divider"));
    layout->addWidget(divider);

    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(settingsui::iconLabel(QStringLiteral("timer"), AppTheme::kIconSize, kBlue, this));
    timeRow->addWidget(
        settingsui::heading(QStringLiteral("เวลาไม่มีการใช้งาน (วินาที)"), AppTheme::kSmallPx, this, false), 1);
    layout->addLayout(timeRow);
    m_time = new QLineEdit(this);
    m_time->setObjectName(QStringLiteral("idleTimeEntry"));
    m_time->setPlaceholderText(QStringLiteral("30"));
    m_time->setInputMethodHints(Qt::ImhDigitsOnly);
    // textEdited fires for the user's typing but not for setText(), so writing the filtered text
    // back here does not run this handler again, and fill() does not trigger it either. The text
    // is replaced only when something was filtered out, because setText() moves the cursor to the
    // end.
    connect(m_time, &QLineEdit::textEdited, this, [this](const QString &typed) {
        settingsui::setFieldError(m_time, m_timeMessage, {});
        const QString digits = digitsOf(typed);
        if (digits != typed)
            m_time->setText(digits);
    });
    layout->addWidget(m_time);
    layout->addWidget(
        settingsui::note(QStringLiteral("แสดง Idle Media หลังจากไม่มีการเปลี่ยนแปลงนานเท่านี้"), AppTheme::kSmallPx, this));
    // Created after the handler above is connected, which works because the handler reads the
    // member when the user types, not when it is connected.
    m_timeMessage = settingsui::fieldMessage(this, QStringLiteral("idleTimeError"));
    layout->addWidget(m_timeMessage);

    m_pictureArea = new QWidget(this);
    auto *area = new QGridLayout(m_pictureArea);
    area->setContentsMargins(0, 0, 0, 0);
    m_picture = new SettingsPictureView(m_pictureArea);
    m_picture->setObjectName(QStringLiteral("idlePicture"));
    area->addWidget(m_picture, 0, 0);
    m_badge = new QLabel(QStringLiteral("รูปใหม่"), m_pictureArea);
    m_badge->setObjectName(QStringLiteral("newPictureBadge"));
    AppTheme::setVariant(m_badge, QStringLiteral("badge"), QStringLiteral("primary"));
    // Shares grid cell 0,0 with the picture, so the badge lies over the picture's top right corner
    // instead of taking space of its own. It has to be added after the picture to be stacked above
    // it.
    area->addWidget(m_badge, 0, 0, Qt::AlignTop | Qt::AlignRight);
    layout->addWidget(m_pictureArea);

    // Created without text because redraw() chooses the wording, depending on whether a picture is
    // already picked.
    m_select = settingsui::wideButton(QString(), QString(), this, QStringLiteral("idlePictureSelect"));
    AppTheme::setVariant(m_select, QStringLiteral("secondary"));
    m_select->setIcon(CustomIcons::materialIcon(QStringLiteral("file_upload"), AppTheme::kIconSize, kBlue));
    connect(
        m_select, &QPushButton::clicked, this, [this] { core::runDetached(_selectMediaImage(), kLog.className()); });
    layout->addWidget(m_select);
    layout->addWidget(
        settingsui::note(QStringLiteral("📌 รองรับไฟล์: JPG, PNG, GIF, WebP (ขนาดไม่เกิน 5 MB)"), AppTheme::kSmallPx, this));

    m_save = settingsui::wideButton(QString(), QString(), this, QStringLiteral("customerDisplaySave"));
    connect(m_save, &QPushButton::clicked, this, &SettingsCustomerDisplayCard::submit);
    layout->addWidget(m_save);

    auto *notice = new QLabel(QStringLiteral("⚠️ เฉพาะ Admin และ Manager "
                                             "เท่านั้นที่สามารถแก้ไขการตั้งค่านี้ได้"),
        this);
    notice->setObjectName(QStringLiteral("customerDisplayRoleNotice"));
    notice->setWordWrap(true);
    AppTheme::setVariant(notice, QStringLiteral("warning"));
    m_notice = notice;
    layout->addWidget(m_notice);
    // Has to come last: redraw() uses the time field, picture, badge, both buttons and the notice
    // without null checks.
    redraw();
}

// Leaves a picked picture alone. Since redraw() prefers the pick, a new address arriving here
// stays out of sight until that pick has been uploaded, and the upload then replaces it.
void SettingsCustomerDisplayCard::fill(int seconds, const QString &url)
{
    m_time->setText(QString::number(seconds));
    m_address = url;
    redraw();
}

QString SettingsCustomerDisplayCard::timeError() const
{
    return settingsui::shownMessage(m_timeMessage, this);
}

// Can be called at any time, as it rebuilds the state from the members and saves nothing. It does
// not write the time field's text, so a half-typed number survives a redraw.
void SettingsCustomerDisplayCard::redraw()
{
    const bool allowed = m_host.canManage();
    // A fresh pick wins over the stored address, and with neither the whole area is hidden. The
    // last case need not hide the badge, because it sits inside the hidden area.
    if (m_picked) {
        m_picture->setFrame(QSize(0, 150), QStringLiteral("primary"));
        m_picture->setFallback(QStringLiteral("image"), QString());
        m_picture->showBytes(m_picked->bytes);
        m_pictureArea->show();
        m_badge->show();
    } else if (!m_address.isEmpty()) {
        m_picture->setFrame(QSize(0, 150), QStringLiteral("muted"));
        m_picture->setFallback(QStringLiteral("broken_image"), QStringLiteral("ไม่สามารถโหลดรูปภาพได้"));
        // The stored address is expanded only for showing; m_address keeps its stored form, which
        // is what gets saved again.
        m_picture->showAddress(ImageUrlHelper::getFullImageUrl(m_address));
        m_pictureArea->show();
        m_badge->hide();
    } else {
        m_picture->clear();
        m_pictureArea->hide();
    }
    m_time->setEnabled(allowed);
    m_select->setText(m_picked ? QStringLiteral("เลือกรูปภาพใหม่") : QStringLiteral("เลือกรูปภาพ"));
    m_select->setEnabled(allowed);
    if (m_busy) {
        m_save->setText(QStringLiteral("กำลังอัปโหลด..."));
        m_save->setIcon(CustomIcons::materialIcon(
            QStringLiteral("hourglass_top"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    } else {
        m_save->setText(QStringLiteral("บันทึก"));
        m_save->setIcon(
            CustomIcons::materialIcon(QStringLiteral("save"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    }
    // The button is off during an upload, so a second click cannot send the same picture twice.
    m_save->setEnabled(allowed && !m_busy);
    m_notice->setVisible(!allowed);
}

// Puts the result under the field and returns whether it was accepted. An empty field asks for a
// time, "4" is refused and "5" passes. A number too large for an int makes toInt() fail and is
// refused with the same message as a small one.
bool SettingsCustomerDisplayCard::validate()
{
    const QString text = m_time->text().trimmed();
    QString message;
    if (text.isEmpty()) {
        message = QStringLiteral("กรุณากรอกเวลา");
    } else {
        bool whole = false;
        const int seconds = text.toInt(&whole);
        if (!whole || seconds < kMinimumSeconds)
            message = QStringLiteral("เวลาต้องมากกว่าหรือเท่ากับ 5 วินาที");
    }
    // Called on success too: an empty message clears the red border and text of an earlier
    // attempt.
    settingsui::setFieldError(m_time, m_timeMessage, message);
    return message.isEmpty();
}

// Only the time is checked here. Permission and the presence of a picture are checked inside the
// coroutine, which reports them in snack bars instead of under the field.
void SettingsCustomerDisplayCard::submit()
{
    if (!validate())
        return;
    core::runDetached(_saveCustomerScreenConfig(), kLog.className());
}

// Holds the picked picture in memory; nothing is uploaded until the user saves. Cancelling or
// picking too large a file leaves an earlier pick in place.
QCoro::Task<void> SettingsCustomerDisplayCard::_selectMediaImage()
{
    auto alive = core::aliveGuard(this);
    try {
        const std::optional<PickedPicture> picked
            = co_await PicturePicker::pickImage(this, PicturePicker::Limits { 1920, 1080, 85 });
        // The card may have been destroyed while the picker was open, so the guard is tested
        // before anything else. No picture means there is nothing to do and no message is shown.
        if (!alive || !picked)
            co_return;
        // The limit is inclusive: 5 * 1024 * 1024 = 5242880 bytes passes and one byte more is
        // refused.
        if (picked->size > kMaxBytes) {
            core::showSnack(this,
                QStringLiteral(
                    "⚠️ ขนาดไฟล์ใหญ่เกินไป (สูงสุด 5 MB)"),
                Kind::Error, 4000);
            co_return;
        }
        m_picked = *picked;
        redraw();
    } catch (const std::exception &e) {
        if (alive)
            core::showSnack(this, QStringLiteral("❌ เกิดข้อผิดพลาด: ") + settingsui::failureText(e), Kind::Error);
    }
}

// Runs in a fixed order: permission, upload, address check, save, notify. The upload comes before
// the save because the saved JSON needs the address it returns.
QCoro::Task<void> SettingsCustomerDisplayCard::_saveCustomerScreenConfig()
{
    auto alive = core::aliveGuard(this);
    // Repeats the permission check behind the disabled button, because submit() is public and can
    // be called without a click.
    if (!m_host.canManage()) {
        core::showSnack(this,
            QStringLiteral(
                "⚠️ คุณไม่มีสิทธิ์แก้ไขการตั้งค่าจอลูกค้า (เฉพาะ "
                "Admin "
                "และ "
                "Manager)"),
            Kind::Error, 4000);
        co_return;
    }
    bool whole = false;
    // Read before the upload starts, so typing during the upload does not change what is saved.
    // submit() has already refused text that is not a number, so on that path the default below is
    // not used.
    int seconds = m_time->text().trimmed().toInt(&whole);
    if (!whole)
        seconds = CustomerScreenConfig::kDefaultTime;
    QString address = m_address.trimmed();

    if (m_picked) {
        m_busy = true;
        redraw();
        // Carries the error out of the handler, so success and failure share the alive check and
        // the reset of m_busy that follow.
        std::optional<QString> failure;
        try {
            address = co_await m_host.pageState().uploadCustomerScreenImage(m_picked->toPickedFile());
        } catch (const std::exception &e) {
            failure = settingsui::failureText(e);
        }
        // Must precede any use of a member: the card can be gone once the upload ends, whether it
        // worked or failed.
        if (!alive)
            co_return;
        m_busy = false;
        if (failure) {
            // The pick stays, so the user can save again.
            redraw();
            core::showSnack(this, QStringLiteral("❌ อัปโหลดรูปภาพล้มเหลว: ") + *failure, Kind::Error);
            co_return;
        }
        // From here the picture counts as a stored address. If the save below fails, the next
        // attempt reuses that address and does not upload again.
        m_picked.reset();
        m_address = address;
        redraw();
    }
    // Reached with nothing picked and no stored address, or when the upload returned an empty one.
    // Nothing is saved, not even a changed time.
    if (address.isEmpty()) {
        core::showSnack(this, QStringLiteral("กรุณาเลือกรูปภาพ"), Kind::Warning, 4000);
        co_return;
    }

    try {
        const CustomerScreenConfig config(seconds, QStringLiteral("picture"), address);
        const QString json = config.toJsonString();
        kLog.given(core::mark::outbox, QStringLiteral("Sending Customer Screen config: ") + json);
        const bool saved = co_await m_host.saveVariable(QStringLiteral("customer_screen_config"), json);
        if (!alive)
            co_return;
        // The address is kept even when the save returns false; only the notification and the
        // success message depend on the result.
        m_address = address;
        redraw();
        if (saved) {
            // The message carries no values, only a request to reload, so it is sent after the
            // save has succeeded.
            _notifyCustomerDisplayToReloadConfig();
            core::showSnack(this, QStringLiteral("✅ บันทึกการตั้งค่าจอลูกค้าสำเร็จ"), Kind::Success, 3000);
        }
    } catch (const std::exception &e) {
        const QString text = settingsui::failureText(e);
        // Logged before the alive check, because the logger does not belong to the card; only the
        // snack bar needs the card.
        kLog.given(core::mark::cross, QStringLiteral("Error saving Customer Screen config: ") + text);
        if (alive)
            core::showSnack(this, QStringLiteral("❌ เกิดข้อผิดพลาด: ") + text, Kind::Error);
    }
}

// Logs the exceptions it catches and does not pass them on, so a closed or failing display window
// does not turn a completed save into an error for the user.
void SettingsCustomerDisplayCard::_notifyCustomerDisplayToReloadConfig()
{
    try {
        core::WindowMessenger::send(kDisplayWindowId, QStringLiteral("reload_idle_config"));
        kLog.given(core::mark::refresh, QStringLiteral("Sent reload_idle_config message to Customer Display"));
    } catch (const core::WindowMessageError &e) {
        // Both the code and the text must match to count as a window that is not open, which is an
        // ordinary state and logged as information. Other messenger errors become warnings.
        if (e.code() == core::WindowMessenger::kNotFoundCode
            && e.message().contains(core::WindowMessenger::kNotFoundMessage))
            kLog.given(core::mark::info, QStringLiteral("Customer Display window not open - skipping notification"));
        else
            kLog.given(core::mark::warning,
                QStringLiteral("Failed to notify Customer Display: ") + QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        kLog.given(core::mark::warning,
            QStringLiteral("Unexpected error notifying Customer Display: ") + QString::fromUtf8(e.what()));
    }
}
