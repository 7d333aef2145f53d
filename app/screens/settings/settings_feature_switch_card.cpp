/*
 * Shows one on/off setting as a card whose icon, line of text and switch follow a single stored
 * text value. The table of definitions supplies the wording, colours, default and storage name,
 * and each card keeps its own copy of one entry. Values come in through setValue() or from the
 * user's click; a click records the new value, asks the host to redraw and then starts the save.
 * Drawing also fills in the default, so it is part of how the value is settled.
 */
#include "screens/settings/settings_feature_switch_card.h"

#include "core/coro.h"
#include "icons/custom_icons.h"
#include "screens/settings/settings_card_host.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"
#include "widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QColor kSettingsFeatureGreen(AppTheme::kAccentGreen);
const QColor kSettingsFeatureBlue(AppTheme::kPrimary);
const QColor kSettingsFeatureRed(AppTheme::kAccentRed);
const QColor kSettingsFeatureOrange(AppTheme::kAccentOrange);
// Icon colour of a switch that is off; the definition's own colour is used only while it is on.
const QColor kGrey(AppTheme::kTextHint);

} // namespace

// The list is built at the first call and shared afterwards, so the returned reference stays valid
// while the program runs.
const QList<FeatureSwitchDef> &SettingsFeatureSwitchCard::definitions()
{
    // Values follow the field order of FeatureSwitchDef, and several neighbours are plain strings,
    // so swapping two would still compile. The first is both the key the value is saved under and
    // the stem of the widgets' object names. Two entries depend on another: enable_qr_print on
    // front_qr_payment, and lock_zero_product on show_pos_stock; their last field must match that
    // entry's name exactly. instant_stock_mode is the only one that starts enabled.
    static const QList<FeatureSwitchDef> all {
        { QStringLiteral("front_qr_payment"), QStringLiteral("แสดง QR Code บนหน้าจอ POS"),
            QStringLiteral("✅ แสดง QR code สำหรับชำระเงินบนหน้าจอฝั่งคนขาย"),
            QStringLiteral("ไม่แสดง QR บนหน้าจอ POS (แสดงเฉพาะจอลูกค้า)"), QStringLiteral("qr_code"), kSettingsFeatureGreen,
            kDisabled, QString() },
        { QStringLiteral("enable_qr_print"), QStringLiteral("พิมพ์ QR Code บนใบเสร็จ"),
            QStringLiteral("✅ พิมพ์ QR code สำหรับชำระเงินบนใบเสร็จกระดาษ"), QStringLiteral("ไม่พิมพ์ QR code บนใบเสร็จ"),
            QStringLiteral("print"), kSettingsFeatureBlue, kDisabled, QStringLiteral("front_qr_payment") },
        { QStringLiteral("worker_mode"), QStringLiteral("เปิดใช้งานโหมดผู้ปฏิบัติงาน"),
            QStringLiteral("✅ เปิดใช้งานระบบติดตามผู้ปฏิบัติงานสำหรับคำนวณค่าคอมมิชชัน"), QStringLiteral("ปิดการติดตามผู้ปฏิบัติงาน"),
            QStringLiteral("people"), kSettingsFeatureGreen, kDisabled, QString() },
        { QStringLiteral("show_pos_stock"), QStringLiteral("แสดงจำนวนสต็อกในหน้า POS"),
            QStringLiteral("✅ แสดงจำนวนสต็อกสินค้าขณะขายในหน้า POS"), QStringLiteral("ไม่แสดงจำนวนสต็อกสินค้า"),
            QStringLiteral("inventory_2"), kSettingsFeatureGreen, kDisabled, QString() },
        { QStringLiteral("lock_zero_product"), QStringLiteral("ล็อกการขายสินค้าที่หมดสต็อก"),
            QStringLiteral("🔒 ไม่สามารถขายสินค้าที่สต็อกเป็น 0 ได้"), QStringLiteral("สามารถขายสินค้าที่สต็อกเป็น 0 ได้"),
            QStringLiteral("lock"), kSettingsFeatureRed, kDisabled, QStringLiteral("show_pos_stock") },
        { QStringLiteral("cafe_mode"), QStringLiteral("โหมดร้านกาแฟ"), QStringLiteral("✅ เปิดใช้งานโหมดร้านกาแฟ/ร้านอาหาร"),
            QStringLiteral("ปิดโหมดร้านกาแฟ"), QStringLiteral("local_cafe"), kSettingsFeatureGreen, kDisabled,
            QString() },
        { QStringLiteral("show_bom"), QStringLiteral("เปิดใช้งานฟีเจอร์การผลิต (BOM)"),
            QStringLiteral("✅ เปิดใช้งานระบบจัดการการผลิตและ Bill of Materials"), QStringLiteral("ปิดใช้งานฟีเจอร์การผลิต"),
            QStringLiteral("precision_manufacturing"), kSettingsFeatureGreen, kDisabled, QString() },
        { QStringLiteral("cart_check_promotion_product"), QStringLiteral("ตรวจสอบสินค้าโปรโมชั่นในตะกร้า"),
            QStringLiteral("✅ ตรวจสอบสินค้าที่ได้รับโปรโมชั่นในตะกร้า"), QStringLiteral("ปิดการตรวจสอบสินค้าโปรโมชั่น"),
            QStringLiteral("local_offer"), kSettingsFeatureOrange, kDisabled, QString() },
        { QStringLiteral("instant_stock_mode"), QStringLiteral("โหมดอัปเดตสต็อกทันที"),
            QStringLiteral("✅ อัปเดตสต็อกทันทีเมื่อมีการขาย"), QStringLiteral("ไม่อัปเดตสต็อกทันที (อัปเดตภายหลัง)"),
            QStringLiteral("inventory"), kSettingsFeatureBlue, kEnabled, QString() },
        { QStringLiteral("log_dubious"), QStringLiteral("บันทึกพฤติกรรมน่าสงสัย"),
            QStringLiteral("✅ บันทึกพฤติกรรมน่าสงสัยของพนักงาน"), QStringLiteral("ปิดการบันทึกพฤติกรรมน่าสงสัย"),
            QStringLiteral("shield"), kSettingsFeatureOrange, kDisabled, QString() },
        { QStringLiteral("use_quotation"), QStringLiteral("เปิดใช้งานฟีเจอร์ใบเสนอราคา"),
            QStringLiteral("✅ แสดงปุ่มสร้างใบเสนอราคาในหน้า POS"), QStringLiteral("ปิดการใช้งานปุ่มสร้างใบเสนอราคา"),
            QStringLiteral("description"), kSettingsFeatureBlue, kDisabled, QString() },
    };
    return all;
}

SettingsFeatureSwitchCard::SettingsFeatureSwitchCard(SettingsCardHost &host, FeatureSwitchDef def, QWidget *parent)
    : QFrame(parent)
    , m_host(host)
    , m_def(std::move(def))
{
    // Uses m_def, not the parameter, which was moved from in the initialiser list. Card, line and
    // switch share the name as a stem, for example "cafe_modeCard", "cafe_modeLine" and
    // "cafe_modeSwitch".
    setObjectName(m_def.name + QStringLiteral("Card"));
    AppTheme::setVariant(this, QStringLiteral("card"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppTheme::kCardPadding, AppTheme::kGapMedium, AppTheme::kCardPadding, AppTheme::kGapMedium);
    row->setSpacing(AppTheme::kGapMedium);

    m_icon = new QLabel(this);
    m_icon->setFixedSize(28, 28);
    row->addWidget(m_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(settingsui::heading(m_def.title, AppTheme::kBodyPx, this, false));
    m_line = new QLabel(this);
    m_line->setObjectName(m_def.name + QStringLiteral("Line"));
    m_line->setWordWrap(true);
    QFont lineFont = m_line->font();
    lineFont.setPixelSize(AppTheme::kSmallPx);
    m_line->setFont(lineFont);
    texts->addWidget(m_line);
    row->addLayout(texts, 1);
    m_switch = new ToggleSwitch(this);
    m_switch->setObjectName(m_def.name + QStringLiteral("Switch"));
    connect(m_switch, &ToggleSwitch::clicked, this, &SettingsFeatureSwitchCard::onToggled);
    row->addWidget(m_switch);
    // Gives the card its default value at once, so value() is already set when the constructor
    // returns.
    redraw();
}

// An empty optional does not stay empty: redraw() turns it into the definition's default.
void SettingsFeatureSwitchCard::setValue(const std::optional<QString> &value)
{
    m_value = value;
    redraw();
}

QString SettingsFeatureSwitchCard::stateLine() const
{
    return m_line->text();
}

// Settles a missing value first and then derives the whole look from it. The default is only put
// in memory here, not saved. For example, instant_stock_mode without a value becomes "enabled" and
// is drawn on, while cafe_mode becomes "disabled" and is drawn off.
void SettingsFeatureSwitchCard::redraw()
{
    if (!m_value)
        m_value = m_def.defaultValue;
    // The comparison is exact, so any text other than "enabled", such as "ENABLED" or "1", is
    // drawn as off. The text itself stays in m_value unchanged.
    const bool on = isOn();
    {
        // Keeps a position set by code from sending signals as if the user had moved the switch.
        // The inner block ends the silence right after the one call that needs it.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(on);
    }
    m_switch->setEnabled(m_host.canManage());
    m_icon->setPixmap(CustomIcons::materialIcon(m_def.icon, 28, on ? m_def.onColour : kGrey));
    m_line->setText(on ? m_def.onLine : m_def.offLine);
    AppTheme::setVariant(m_line, on ? QStringLiteral("success") : QStringLiteral("muted"));
}

// Runs when the user clicks the switch. The value is stored before the host redraws, because
// redraw() sets the switch from m_value and would otherwise put it back to its old position.
void SettingsFeatureSwitchCard::onToggled(bool on)
{
    const QString value = on ? kEnabled : kDisabled;
    m_value = value;
    // Drawn at once; the switch keeps its position whatever the save answers.
    m_host.redraw();
    // The save runs detached and its result is not read here, so m_value keeps the chosen value
    // even if the save fails.
    core::runDetached(m_host.saveVariable(m_def.name, value), QStringLiteral("SettingsScreen"));
}
