/*
 * Holds one dot-matrix layout while it is edited, and loads and saves it as a shop setting. Static
 * tables describe the draggable sections, the typed fields and the switches by key, and two hashes
 * turn such a key into a member of the config. setFlag, editField and dropSection change a copy of
 * the layout and hand it to replace, which stores it and notifies. loadConfig fills the layout or
 * falls back to the default; saveConfig writes it as JSON and has the shop's settings fetched
 * again. Both may outlive the object and check for that after their await.
 */
#include "providers/dotmatrix/dot_matrix_settings_state.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/json_reader.h"
#include "providers/settings/settings_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/number_format.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("DotMatrixSettingsScreen") };

// Maps a numeric field's name to its member pointer. The entries come from the macro list, so a
// field added to ORDELO_DOT_MATRIX_NUMBERS is found here without another edit. Looking up an
// unknown key with value() gives a null member pointer.
const QHash<QString, double DotMatrixConfig::*> &numberMembers()
{
    static const QHash<QString, double DotMatrixConfig::*> members {
#define ORDELO_DM_ENTRY(name, fresh, missing) { QStringLiteral(#name), &DotMatrixConfig::name },
        ORDELO_DOT_MATRIX_NUMBERS(ORDELO_DM_ENTRY)
#undef ORDELO_DM_ENTRY
    };
    return members;
}

// Kept apart from the numbers because pointers to bool and to double members are different types.
// A switch's key is therefore unknown to number(), and a numeric key to flag().
const QHash<QString, bool DotMatrixConfig::*> &flagMembers()
{
    static const QHash<QString, bool DotMatrixConfig::*> members {
#define ORDELO_DM_ENTRY(name, fresh, missing) { QStringLiteral(#name), &DotMatrixConfig::name },
        ORDELO_DOT_MATRIX_FLAGS(ORDELO_DM_ENTRY)
#undef ORDELO_DM_ENTRY
    };
    return members;
}

// The other key of the X/Y row that holds `key`, or empty for a single row.
QString partnerOf(const QString &key)
{
    // Searches the manual rows, so a key counts as paired by the row it stands in, not by its
    // ending. "headerX" gives "headerY" and back, while "colNoWidth" gives empty.
    for (const DotMatrixSettingsState::ManualRow &row : DotMatrixSettingsState::manualRows()) {
        if (row.kind != DotMatrixSettingsState::ManualRow::Kind::position)
            continue;
        if (row.xKey == key)
            return row.yKey;
        if (row.yKey == key)
            return row.xKey;
    }
    return QString();
}

} // namespace

DotMatrixSettingsState::DotMatrixSettingsState(QPointer<SettingsProvider> shop, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_shop(std::move(shop))
{
}

// Describes the boxes that can be dragged, in a fixed order: a section number elsewhere is an
// index into this list, so moving an entry changes what that number means. The list is built on
// the first call and shared afterwards.
const QList<DotMatrixSettingsState::Section> &DotMatrixSettingsState::sections()
{
    const QColor blue(0x21, 0x96, 0xF3);
    const QColor red(0xF4, 0x43, 0x36);
    const QColor purple(0x9C, 0x27, 0xB0);
    const QColor orange(0xFF, 0x98, 0x00);
    const QColor green(0x4C, 0xAF, 0x50);
    // The key is a stem: "billNumber" becomes "billNumberX" and "billNumberY". The parameter red
    // hides the colour of that name inside the lambda; the due date passes both, the colour as
    // tint and true as the flag.
    const auto bill = [&](const QString &label, const QString &key, double width, const QColor &tint,
                          const QString &preview, bool red = false) {
        return Section { label, key + u'X', key + u'Y', Origin::bill, QSizeF(width, 20), tint, { preview }, red };
    };
    const auto customer = [&](const QString &label, const QString &key, double width, const QString &preview) {
        return Section { label, key + u'X', key + u'Y', Origin::customer, QSizeF(width, 20), green, { preview } };
    };
    const auto total = [&](const QString &label, const QString &key, double width) {
        return Section { label, key + u'X', key + u'Y', Origin::footer, QSizeF(width, 15), purple, {} };
    };
    static const QList<Section> list {
        bill(
            QStringLiteral("เลขที่บิล"), QStringLiteral("billNumber"), 200, blue, QStringLiteral("เลขที่: BILL-2026-00001")),
        bill(
            QStringLiteral("วันที่/เวลา"), QStringLiteral("dateTime"), 200, blue, QStringLiteral("วันที่: 01/04/2026 14:30")),
        bill(QStringLiteral("พนักงาน"), QStringLiteral("cashier"), 150, blue, QStringLiteral("พนักงาน: Admin")),
        bill(QStringLiteral("วันกำหนดชำระ"), QStringLiteral("dueDate"), 150, red,
            QStringLiteral("กำหนดชำระ: 15/04/2026"), true),
        bill(QStringLiteral("วิธีชำระเงิน"), QStringLiteral("paymentMethod"), 150, blue, QStringLiteral("ชำระ: เงินสด")),
        bill(QStringLiteral("เลขหน้า"), QStringLiteral("pageNumber"), 100, blue, QStringLiteral("หน้า: 1/1")),
        bill(QStringLiteral("หมายเลข PO ลูกค้า"), QStringLiteral("saleNote1"), 150, purple,
            QStringLiteral("PO: PO2026/00005")),
        bill(QStringLiteral("หมายเหตุเพิ่มเติม"), QStringLiteral("saleNote2"), 200, orange,
            QStringLiteral("หมายเหตุ: จัดส่ง...")),
        customer(QStringLiteral("ชื่อลูกค้า"), QStringLiteral("customerName"), 200, QStringLiteral("ลูกค้า: ทองดี")),
        customer(QStringLiteral("เบอร์โทร"), QStringLiteral("customerPhone"), 200, QStringLiteral("โทร: 0891234567")),
        customer(
            QStringLiteral("Tax ID"), QStringLiteral("customerTaxId"), 200, QStringLiteral("Tax ID: 1234567890123")),
        customer(
            QStringLiteral("ที่อยู่"), QStringLiteral("customerAddress"), 300, QStringLiteral("ที่อยู่: 123 ถ.สุขุมวิท กรุงเทพฯ")),
        Section { QStringLiteral("Body"), QStringLiteral("bodyX"), QStringLiteral("bodyY"), Origin::page,
            QSizeF(570, 200), orange,
            { QStringLiteral("ลำดับ | สินค้า | จำนวน | ราคา | รวม"), QStringLiteral("1 | น้ำดื่ม 600ml | 1 | 10.00 | 10.00"),
                QStringLiteral("2 | ขนมปัง | 2 | 15.00 | 30.00") } },
        total(QStringLiteral("ยอดรวม"), QStringLiteral("subtotal"), 200),
        total(QStringLiteral("ส่วนลด"), QStringLiteral("discount"), 200),
        total(QStringLiteral("ภาษี"), QStringLiteral("tax"), 200),
        total(QStringLiteral("อัตราภาษี"), QStringLiteral("vatRate"), 150),
        total(QStringLiteral("ยอดรวมทั้งสิ้น"), QStringLiteral("grandTotal"), 250),
        total(QStringLiteral("ยอดเป็นภาษาไทย"), QStringLiteral("grandTotalThai"), 400),
    };
    return list;
}

// Lays out the fields for typed values, with headings and a note between them. The kind does more
// than shape a row: editField allows a minus sign in a position row and refuses it in a single
// one, and partnerOf reads the pairs from here. Moving a width into a position row would let it go
// negative.
const QList<DotMatrixSettingsState::ManualRow> &DotMatrixSettingsState::manualRows()
{
    using Kind = ManualRow::Kind;
    const auto heading = [](const QString &text) { return ManualRow { Kind::heading, text, {}, {} }; };
    const auto sub = [](const QString &text) { return ManualRow { Kind::subheading, text, {}, {} }; };
    const auto xy = [](const QString &label, const QString &key) {
        return ManualRow { Kind::position, label, key + u'X', key + u'Y' };
    };
    const auto single = [](const QString &label, const QString &key) {
        return ManualRow { Kind::single, label, key, {} };
    };
    static const QList<ManualRow> rows {
        heading(QStringLiteral("📋 HEADER SECTION")),
        xy(QStringLiteral("Header Position"), QStringLiteral("header")),
        sub(QStringLiteral("ข้อมูลบิล (Bill Info)")),
        xy(QStringLiteral("Bill Box"), QStringLiteral("billBox")),
        xy(QStringLiteral("เลขที่บิล"), QStringLiteral("billNumber")),
        xy(QStringLiteral("วันที่/เวลา"), QStringLiteral("dateTime")),
        xy(QStringLiteral("พนักงาน"), QStringLiteral("cashier")),
        xy(QStringLiteral("วันกำหนดชำระ"), QStringLiteral("dueDate")),
        xy(QStringLiteral("วิธีชำระเงิน"), QStringLiteral("paymentMethod")),
        xy(QStringLiteral("เลขหน้า"), QStringLiteral("pageNumber")),
        xy(QStringLiteral("หมายเลข PO ลูกค้า"), QStringLiteral("saleNote1")),
        xy(QStringLiteral("หมายเหตุเพิ่มเติม"), QStringLiteral("saleNote2")),
        sub(QStringLiteral("ข้อมูลลูกค้า (Customer Info)")),
        xy(QStringLiteral("Customer Box"), QStringLiteral("customerBox")),
        xy(QStringLiteral("ชื่อลูกค้า"), QStringLiteral("customerName")),
        xy(QStringLiteral("เบอร์โทร"), QStringLiteral("customerPhone")),
        xy(QStringLiteral("ที่อยู่"), QStringLiteral("customerAddress")),
        xy(QStringLiteral("Tax ID"), QStringLiteral("customerTaxId")),
        heading(QStringLiteral("📦 BODY SECTION (ตารางสินค้า)")),
        xy(QStringLiteral("Body Position"), QStringLiteral("body")),
        single(QStringLiteral("ความสูงตารางสูงสุด (Max Table Height)"), QStringLiteral("maxTableHeight")),
        ManualRow { Kind::note, QStringLiteral("หมายเหตุ: ถ้าสินค้ามีมากเกินความสูงนี้ จะแบ่งเป็นหลายหน้า"), {}, {} },
        sub(QStringLiteral("ความกว้างคอลัมน์")),
        single(QStringLiteral("ลำดับที่"), QStringLiteral("colNoWidth")),
        single(QStringLiteral("บาร์โค้ด"), QStringLiteral("colBarcodeWidth")),
        single(QStringLiteral("ชื่อสินค้า"), QStringLiteral("colProductWidth")),
        single(QStringLiteral("จำนวน"), QStringLiteral("colQtyWidth")),
        single(QStringLiteral("ราคา/หน่วย"), QStringLiteral("colPriceWidth")),
        single(QStringLiteral("ยอดรวม"), QStringLiteral("colTotalWidth")),
        heading(QStringLiteral("💰 FOOTER SECTION (สรุปยอด)")),
        xy(QStringLiteral("Footer Position"), QStringLiteral("footer")),
        sub(QStringLiteral("สรุปยอดเงิน")),
        xy(QStringLiteral("ยอดรวม (Subtotal)"), QStringLiteral("subtotal")),
        xy(QStringLiteral("ส่วนลด"), QStringLiteral("discount")),
        xy(QStringLiteral("ภาษี"), QStringLiteral("tax")),
        xy(QStringLiteral("อัตราภาษี"), QStringLiteral("vatRate")),
        xy(QStringLiteral("ยอดรวมทั้งสิ้น"), QStringLiteral("grandTotal")),
        xy(QStringLiteral("ยอดเป็นภาษาไทย"), QStringLiteral("grandTotalThai")),
    };
    return rows;
}

// The first text is given where a new group begins and left empty for the rows after it. A key has
// to match a name in the flag table, or flag() reads false for it and setFlag does nothing.
const QList<DotMatrixSettingsState::SwitchRow> &DotMatrixSettingsState::switchRows()
{
    static const QList<SwitchRow> rows {
        { QStringLiteral("🏷️ การแสดง Label"), QStringLiteral("showLabels"),
            QStringLiteral("แสดง Label ข้อมูล"),
            QStringLiteral("แสดง label นำหน้าข้อมูล เช่น \"เลขที่:\", \"ลูกค้า:\", \"ยอดรวม:\"") },
        { QStringLiteral("📋 ข้อมูลบิล"), QStringLiteral("showBillNumber"), QStringLiteral("เลขที่บิล"),
            QStringLiteral("แสดงหมายเลขบิล") },
        { {}, QStringLiteral("showDateTime"), QStringLiteral("วันที่และเวลา"), QStringLiteral("แสดงวันที่และเวลาที่ออกบิล") },
        { {}, QStringLiteral("showCashier"), QStringLiteral("พนักงานขาย"), QStringLiteral("แสดงชื่อพนักงานที่ทำการขาย") },
        { {}, QStringLiteral("showDueDate"), QStringLiteral("วันกำหนดชำระ"),
            QStringLiteral("แสดงวันกำหนดชำระ (เฉพาะใบแจ้งหนี้)") },
        { {}, QStringLiteral("showPaymentMethod"), QStringLiteral("วิธีการชำระเงิน"), QStringLiteral("แสดงวิธีการชำระเงิน") },
        { {}, QStringLiteral("showPageNumber"), QStringLiteral("หมายเลขหน้า"), QStringLiteral("แสดงหมายเลขหน้าของบิล") },
        { {}, QStringLiteral("showSaleNote1"), QStringLiteral("หมายเลข PO ลูกค้า"),
            QStringLiteral("แสดงหมายเลข PO ของลูกค้า") },
        { {}, QStringLiteral("showSaleNote2"), QStringLiteral("หมายเหตุเพิ่มเติม"), QStringLiteral("แสดงหมายเหตุเพิ่มเติม") },
        { QStringLiteral("👤 ข้อมูลลูกค้า"), QStringLiteral("showCustomerName"), QStringLiteral("ชื่อลูกค้า"),
            QStringLiteral("แสดงชื่อลูกค้า") },
        { {}, QStringLiteral("showCustomerPhone"), QStringLiteral("เบอร์โทรลูกค้า"),
            QStringLiteral("แสดงเบอร์โทรศัพท์ลูกค้า") },
        { {}, QStringLiteral("showCustomerAddress"), QStringLiteral("ที่อยู่ลูกค้า"), QStringLiteral("แสดงที่อยู่ลูกค้า") },
        { {}, QStringLiteral("showCustomerTaxId"), QStringLiteral("Tax ID ลูกค้า"),
            QStringLiteral("แสดงเลขประจำตัวผู้เสียภาษีลูกค้า") },
        { QStringLiteral("📊 คอลัมน์ตารางสินค้า"), QStringLiteral("showColumnNo"), QStringLiteral("ลำดับที่"),
            QStringLiteral("แสดงลำดับที่ของสินค้าในตาราง") },
        { {}, QStringLiteral("showColumnBarcode"), QStringLiteral("บาร์โค้ดสินค้า"),
            QStringLiteral("แสดงบาร์โค้ดของสินค้าในตาราง") },
        { QStringLiteral("💰 สรุปยอดรวม"), QStringLiteral("showSubtotal"), QStringLiteral("ยอดรวมสินค้า"),
            QStringLiteral("แสดงยอดรวมสินค้าก่อนหักส่วนลดและภาษี") },
        { {}, QStringLiteral("showDiscount"), QStringLiteral("ส่วนลด"), QStringLiteral("แสดงส่วนลดทั้งหมด") },
        { {}, QStringLiteral("showTax"), QStringLiteral("ภาษี"), QStringLiteral("แสดงยอดภาษี") },
        { {}, QStringLiteral("showVatRate"), QStringLiteral("อัตราภาษี"), QStringLiteral("แสดงเปอร์เซ็นต์อัตราภาษี") },
        { {}, QStringLiteral("showGrandTotal"), QStringLiteral("ยอดรวมทั้งสิ้น"),
            QStringLiteral("แสดงยอดรวมทั้งหมดที่ต้องชำระ") },
        { {}, QStringLiteral("showGrandTotalThai"), QStringLiteral("ยอดรวม (ตัวอักษรไทย)"),
            QStringLiteral("แสดงยอดรวมเป็นตัวอักษรภาษาไทย") },
    };
    return rows;
}

double DotMatrixSettingsState::number(const DotMatrixConfig &config, const QString &key)
{
    const auto member = numberMembers().value(key);
    return member ? config.*member : 0.0;
}

bool DotMatrixSettingsState::flag(const DotMatrixConfig &config, const QString &key)
{
    const auto member = flagMembers().value(key);
    return member ? config.*member : false;
}

void DotMatrixSettingsState::replace(DotMatrixConfig config)
{
    // Switches, typed values, resets and drops pass through here, so listeners hear about a
    // finished layout, not about half of a changed pair. loadConfig sets the layout itself, as it
    // announces it together with the end of loading.
    m_config = config;
    notifyListeners();
}

void DotMatrixSettingsState::setFlag(const QString &key, bool on)
{
    const auto member = flagMembers().value(key);
    if (!member || m_config.*member == on)
        return;
    DotMatrixConfig next = m_config;
    next.*member = on;
    replace(next);
}

void DotMatrixSettingsState::resetToDefault()
{
    replace(DotMatrixConfig::defaultConfig());
}

// Gives the point a section's stored X and Y are counted from. Bill and customer fields sit in a
// box that itself sits in the header, so two offsets add up: a header at (20, 30) and a bill box
// at (5, 10) give (25, 40). Footer fields have one offset, and a page section counts from (0, 0).
QPointF DotMatrixSettingsState::sectionOrigin(const DotMatrixConfig &config, int section)
{
    switch (sections().value(section).origin) {
    case Origin::bill:
        return QPointF(config.headerX + config.billBoxX, config.headerY + config.billBoxY);
    case Origin::customer:
        return QPointF(config.headerX + config.customerBoxX, config.headerY + config.customerBoxY);
    case Origin::footer:
        return QPointF(config.footerX, config.footerY);
    case Origin::page:
        break;
    }
    return QPointF(0, 0);
}

// Turns stored offsets into a place on the page: with the origin (25, 40) and a bill number at (7,
// 2) the result is (32, 42). The index must be in range, as at() requires.
QPointF DotMatrixSettingsState::sectionPosition(const DotMatrixConfig &config, int section)
{
    const Section &box = sections().at(section);
    return sectionOrigin(config, section) + QPointF(number(config, box.xKey), number(config, box.yKey));
}

// The inverse of sectionPosition: takes the group's origin off a page point and returns a changed
// copy. For a header X of 20 and a bill box X of 5, a drop at 132.456 leaves 107.456, stored as
// 107.46. Because the stored values are relative, moving a header or box later carries its
// sections along. An index out of range returns the layout unchanged.
DotMatrixConfig DotMatrixSettingsState::dropped(const DotMatrixConfig &config, int section, QPointF page)
{
    if (section < 0 || section >= sections().size())
        return config;
    const Section &box = sections().at(section);
    DotMatrixConfig next = config;
    // The group origins are summed the way the editor draws them: (x − headerX) − billBoxX.
    double x = page.x();
    double y = page.y();
    switch (box.origin) {
    case Origin::bill:
        x = (x - config.headerX) - config.billBoxX;
        y = (y - config.headerY) - config.billBoxY;
        break;
    case Origin::customer:
        x = (x - config.headerX) - config.customerBoxX;
        y = (y - config.headerY) - config.customerBoxY;
        break;
    case Origin::footer:
        x -= config.footerX;
        y -= config.footerY;
        break;
    case Origin::page:
        break;
    }
    // A new section needs both its keys in the number table, since the member pointer found here
    // is dereferenced directly.
    next.*numberMembers().value(box.xKey) = _roundToDecimal(x);
    next.*numberMembers().value(box.yKey) = _roundToDecimal(y);
    return next;
}

void DotMatrixSettingsState::dropSection(int section, QPointF page)
{
    // NaN or infinity would otherwise go into the layout and on into the next save, so such a
    // point is ignored.
    if (!std::isfinite(page.x()) || !std::isfinite(page.y()))
        return;
    replace(dropped(m_config, section, page));
}

double DotMatrixSettingsState::_roundToDecimal(double value)
{
    // The typed fields accept two decimals as well, so a dropped value can be shown and edited
    // there without loss.
    return numfmt::roundTo(value, 2);
}

QString DotMatrixSettingsState::positionText(QPointF position)
{
    return QStringLiteral("(") + numfmt::formatFixed(position.x(), 2) + QStringLiteral(", ")
        + numfmt::formatFixed(position.y(), 2) + QStringLiteral(")");
}

void DotMatrixSettingsState::setBackgroundPath(std::optional<QString> path)
{
    m_background = std::move(path);
    notifyListeners();
}

void DotMatrixSettingsState::setBackgroundOpacity(double opacity)
{
    // The finite test comes before the clamp, because clamp passes NaN through; infinity gives 0.3
    // as well, not 1. Then the value goes to the nearest tenth: 0.37 becomes 3.7, rounds to 4 and
    // is kept as 0.4, while 0.02 is raised to 0.1.
    const double tenths = std::round(std::clamp(std::isfinite(opacity) ? opacity : 0.3, 0.1, 1.0) * 10) / 10;
    if (tenths == m_opacity)
        return;
    m_opacity = tenths;
    notifyListeners();
}

QString DotMatrixSettingsState::opacityText(double opacity)
{
    // Rounding is needed since 0.29 * 100 comes out just below 29 in binary, and a plain cast
    // would show 28%.
    return QString::number(qint64(std::llround(opacity * 100))) + u'%';
}

QString DotMatrixSettingsState::fieldText(double value)
{
    return numfmt::formatShortest(value);
}

QString DotMatrixSettingsState::cutSigned(const QString &text)
{
    // Matches the longest allowed start of the text, so it cuts and does not round: "-12.345"
    // gives "-12.34" and "12a3" gives "12". The parts are optional, which leaves half-typed text
    // such as "-" or ".5" standing, while letters alone give an empty string.
    static const QRegularExpression form(QStringLiteral("^-?\\d*(\\.\\d{0,2})?"));
    return form.match(text).captured(0);
}

QString DotMatrixSettingsState::cutUnsigned(const QString &text)
{
    // Here the point needs a digit before it, so ".5" and "-5" both give an empty string, while
    // "5." stays for further typing.
    static const QRegularExpression form(QStringLiteral("^(\\d+(\\.\\d{0,2})?)?"));
    return form.match(text).captured(0);
}

// Returns the typed text as cut and stores its value when it is a number. A lone "-" or an empty
// text is returned but leaves the layout at its last value, so a half-typed entry does not write
// 0. In a position row "-12.345" returns "-12.34" and stores -12.34; in a single row "-5" returns
// empty and stores nothing.
QString DotMatrixSettingsState::editField(const QString &key, const QString &text)
{
    const auto member = numberMembers().value(key);
    const QString partner = partnerOf(key);
    const QString kept = partner.isEmpty() ? cutUnsigned(text) : cutSigned(text);
    if (!member)
        return kept;
    bool ok = false;
    const double value = kept.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return kept;
    DotMatrixConfig next = m_config;
    next.*member = value;
    // The row writes its other value too, as the layout holds it now (the field follows the
    // layout, so a drop or a reset in between is not undone).
    if (!partner.isEmpty())
        next.*numberMembers().value(partner) = number(m_config, partner);
    // Retyping an equal number, such as "5.0" for 5, notifies nobody.
    if (next.*member != m_config.*member)
        replace(next);
    return kept;
}

// Fetches the saved layout and settles on the default when there is none to use. A missing or
// empty setting counts as normal, text that fails to parse is logged, and a failed request is also
// put into m_loadError. A finished load replaces edits that were not saved.
QCoro::Task<void> DotMatrixSettingsState::loadConfig()
{
    auto alive = core::aliveGuard(this);
    m_loading = true;
    m_loadError.clear();
    notifyListeners();
    // The service is copied into the coroutine, so the request does not lean on a member of an
    // object that may be destroyed while it runs.
    const ShopSettingService service = m_service;
    QString stored;
    QString failure;
    try {
        const ShopSettings setting = co_await service.getShopSettingByName(DotMatrixConfig::kSettingName);
        stored = setting.variableValue();
    } catch (const SettingNotFoundException &) {
        // No layout saved yet: the default one, which a save then stores.
        stored.clear();
    } catch (const std::exception &error) {
        failure = describeFailure(error);
        kLog.given(QStringLiteral("Error loading Dot Matrix config: ") + failure);
    }
    DotMatrixConfig config = DotMatrixConfig::defaultConfig();
    if (failure.isEmpty() && !stored.isEmpty()) {
        try {
            config = DotMatrixConfig::fromJson(stored);
        } catch (const std::exception &error) {
            kLog.given(QStringLiteral("Error loading Dot Matrix config: ") + describeFailure(error));
            config = DotMatrixConfig::defaultConfig();
        }
    }
    // Since the await the results are held in locals; members are touched only once the object is
    // known to exist.
    if (!alive)
        co_return;
    m_config = config;
    m_loadError = failure.isEmpty() ? QString() : QStringLiteral("โหลดการตั้งค่าไม่สำเร็จ: ") + failure;
    m_loading = false;
    notifyListeners();
}

QCoro::Task<Outcome> DotMatrixSettingsState::saveConfig()
{
    if (!canSave())
        co_return Outcome {};
    auto alive = core::aliveGuard(this);
    m_saving = true;
    notifyListeners();
    // The layout is turned into text before the await, so an edit made during the save is not part
    // of it and needs another save.
    const QString text = m_config.toJson();
    const ShopSettingService service = m_service;
    // Held in a local so that the refresh below can run even when this state is gone by then.
    const QPointer<SettingsProvider> shop = m_shop;
    Outcome outcome;
    try {
        co_await service.updateShopSettingByName(DotMatrixConfig::kSettingName, text);
    } catch (const std::exception &error) {
        outcome.message = describeFailure(error);
        kLog.given(QStringLiteral("Error saving Dot Matrix config: ") + outcome.message);
    }
    outcome.ok = outcome.message.isEmpty();
    // The documents read the layout from the application's settings list: fetch it again.
    if (outcome.ok && shop)
        core::runDetached(shop->loadSettings(true), QStringLiteral("SettingsProvider"));
    if (alive) {
        m_saving = false;
        notifyListeners();
    }
    co_return outcome;
}
