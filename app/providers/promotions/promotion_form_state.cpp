/*
 * Holds the editable state of one promotion, new or existing, and turns it into the draft that is
 * created or updated. open() loads the product, group and category lists first and then fills the
 * form, because stored ids get their names from those lists. Row and package inputs live twice, as
 * typed text and as a parsed value: fieldErrors() checks the text, while buildJsonPromoText()
 * writes the value. The promotion type decides which row fields exist, how they are checked and
 * which JSON keys are read and written. submit() runs the field checks, then refusal(), then the
 * request, and shares its busy flag with toggleStatus().
 */
#include "providers/promotions/promotion_form_state.h"

#include "core/clock.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/json_reader.h"
#include "models/promotions/promotion_conditions.h"
#include "providers/product_groups/product_group_provider.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_provider.h"
#include "providers/promotions/promotion_provider.h"
#include "services/api/api_exceptions.h"
#include "services/promotions/promotion_service.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QPointer>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("PromotionFormState") };

using Field = PromotionFormState::Field;

std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Goes by the value, not the spelling: "3.0" and "1e3" are whole, "2.5" is not. The 1e15 bound
// stays inside the range where a double holds every integer exactly, and keeps the cast to qint64
// defined.
std::optional<qint64> wholeOf(const QString &text)
{
    const std::optional<double> value = numberOf(text);
    if (!value || *value != std::floor(*value) || std::fabs(*value) > 1e15)
        return std::nullopt;
    return qint64(*value);
}

// A whole value without decimals (0, 500), any other in its shortest form (12.5).
QString plainAmount(double value)
{
    // The size check comes before the cast is made, since converting a double beyond the range of
    // qint64 is undefined. Larger whole values take the formatShortest() path.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = numfmt::formatShortest(value);
    return text;
}

// Keeps the key in the document with a null value when no id was picked, instead of leaving the
// key out.
QJsonValue idOrNull(const std::optional<qint64> &id)
{
    return id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null);
}

// The fields a row of each type shows.
QList<Field> fieldsOf(int type)
{
    // fillRowTexts() and fieldErrors() both go through this list, so a field missing here gets no
    // starting text and is not checked either. Type 8 keeps its data in package rows and therefore
    // falls to the empty default.
    switch (type) {
    case 1:
        return { Field::Points };
    case 2:
        return { Field::Purchase, Field::Discount };
    case 3:
    case 4:
        return { Field::Qty, Field::Amount };
    case 5:
        return { Field::Points, Field::Amount };
    case 6:
    case 7:
        return { Field::Amount };
    default:
        return {};
    }
}

// The message under one number field, or an empty text.
QString fieldMessage(int type, Field field, const PromotionFormState::Row &row)
{
    // A field with no stored text reads as empty, so it gets the "please fill in" message and not
    // the range message.
    const QString text = row.texts.value(field).trimmed();
    switch (field) {
    case Field::Points:
        if (text.isEmpty())
            return QStringLiteral("กรุณากรอกจำนวนแต้ม");
        // The range message also covers text that is no whole number: "0", "2.5" and "abc" all end
        // here. wholeOf() is tested before it is dereferenced.
        return !wholeOf(text) || *wholeOf(text) < 1 ? QStringLiteral("จำนวนแต้มต้องมากกว่า 0") : QString();
    case Field::Qty:
        if (text.isEmpty())
            return QStringLiteral("กรุณากรอกจำนวน");
        return !wholeOf(text) || *wholeOf(text) < 1 ? QStringLiteral("จำนวนต้องมากกว่า 0") : QString();
    case Field::Purchase:
        if (text.isEmpty())
            return QStringLiteral("กรุณากรอกยอดซื้อ");
        // Money may have decimals, so numberOf() is used: 0.5 passes here, though it would fail as
        // a number of points.
        return !numberOf(text) || *numberOf(text) <= 0 ? QStringLiteral("ยอดซื้อต้องมากกว่า 0") : QString();
    case Field::Discount:
        // A percentage off the bill: above 100 would give every basket past the minimum away.
        if (text.isEmpty())
            return QStringLiteral("กรุณากรอกส่วนลด");
        if (!numberOf(text) || *numberOf(text) <= 0)
            return QStringLiteral("ส่วนลดต้องมากกว่า 0");
        // Exactly 100 is accepted; 100.01 is not.
        return *numberOf(text) > 100 ? QStringLiteral("เปอร์เซ็นต์ต้องไม่เกิน 100") : QString();
    case Field::Amount: {
        if (text.isEmpty())
            return type == 5 ? QStringLiteral("กรุณากรอกจำนวนเงินที่ลด") : QStringLiteral("กรุณากรอกจำนวนการลด");
        const std::optional<double> value = numberOf(text);
        if (!value || *value <= 0) {
            if (type == 3)
                return QStringLiteral("จำนวนต้องมากกว่า 0");
            return type == 5 ? QStringLiteral("จำนวนเงินต้องมากกว่า 0") : QStringLiteral("จำนวนการลดต้องมากกว่า 0");
        }
        // The cap depends on the row's discount type as well as its number: 150 is refused while
        // isPercent() holds and accepted otherwise. Types 5 and 7 have no cap here.
        if ((type == 3 || type == 4 || type == 6) && row.isPercent() && *value > 100)
            return QStringLiteral("เปอร์เซ็นต์ต้องไม่เกิน 100");
        // An empty product set has no input of its own, so it is reported under the amount. It is
        // tested last, which means a blank or zero amount shows its own message first.
        if (type == 7 && row.productSet.isEmpty())
            return QStringLiteral("กรุณาเพิ่มสินค้าในเซตก่อน");
        return {};
    }
    }
    return {};
}

// Indexed by type - 1, so the order must follow types 1 to 7. refusal() checks that range before
// indexing and has a separate message for type 8.
const QString kRowsMissing[] = {
    QStringLiteral("กรุณาเพิ่มเงื่อนไขแต้มแลกสินค้าอย่างน้อย 1 รายการ"),
    QStringLiteral("กรุณาเพิ่มเงื่อนไขส่วนลดอย่างน้อย 1 รายการ"),
    QStringLiteral("กรุณาเพิ่มเงื่อนไขส่วนลดสินค้าอย่างน้อย 1 รายการ"),
    QStringLiteral("กรุณาเพิ่มเงื่อนไขส่วนลดกลุ่มสินค้าอย่างน้อย 1 รายการ"),
    QStringLiteral("กรุณาเพิ่มเงื่อนไขแต้มแลกส่วนลดอย่างน้อย 1 รายการ"),
    QStringLiteral("กรุณาเพิ่มเงื่อนไขส่วนลดหมวดหมู่อย่างน้อย 1 รายการ"),
    QStringLiteral("กรุณาเพิ่มเงื่อนไขส่วนลดเซตสินค้าอย่างน้อย 1 รายการ"),
};

// A stored "H:M" as a time; none for any other text.
std::optional<QTime> storedTime(const QJsonValue &value)
{
    // A value that is not a string becomes an empty text, which splits into one part and is turned
    // down by the size check. "10:00:00" is turned down too, as it has three parts.
    const QStringList parts = value.toString().split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    bool hourOk = false;
    bool minuteOk = false;
    const QTime time(parts.at(0).trimmed().toInt(&hourOk), parts.at(1).trimmed().toInt(&minuteOk));
    // The flags are needed besides isValid(): toInt() gives 0 on failure, so "ab:30" would
    // otherwise pass as 00:30. "9:5" reads as 09:05, and "24:00" is invalid.
    if (!hourOk || !minuteOk || !time.isValid())
        return std::nullopt;
    return time;
}

// The first position of each id in `products`.
QHash<qint64, qsizetype> positions(const QList<Product> &products)
{
    QHash<qint64, qsizetype> at;
    at.reserve(products.size());
    // Walking backwards lets an earlier entry overwrite a later one with the same id. For ids 5,
    // 7, 5 the pass stores 5 at 2, 7 at 1, then 5 at 0, so the first position wins.
    for (qsizetype i = products.size() - 1; i >= 0; --i)
        at.insert(products.at(i).id, i);
    return at;
}

} // namespace

// Loads nothing; open() has to be called for the lists and for the fields of an existing
// promotion. Whether a promotion was given also decides if submit() updates or creates.
PromotionFormState::PromotionFormState(core::AppScope &scope, std::optional<Promotion> promotion, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_productProvider(scope.get<ProductProvider>())
    , m_groupProvider(scope.get<ProductGroupProvider>())
    , m_categoryProvider(scope.get<CategoryProvider>())
    , m_promotions(scope.get<PromotionProvider>())
    , m_promotion(std::move(promotion))
{
}

PromotionFormState::~PromotionFormState() = default;

// ---------------------------------------------------------------------------------------------
// Opening

QCoro::Task<void> PromotionFormState::open()
{
    // The form can be destroyed while a load is suspended. After a load returns, this pointer is
    // tested before any member is touched again; a new await added here needs the same test.
    const QPointer<PromotionFormState> alive(this);
    m_opening = true;
    notifyListeners();
    co_await m_productProvider.loadProducts();
    if (!alive)
        co_return;
    // A failed list leaves its picker empty; the other lists and the edit load still come, so an
    // existing promotion never opens as an empty form.
    try {
        co_await m_groupProvider.loadProductGroups();
    } catch (...) {
        kLog.warning(QStringLiteral("Product groups not loaded: ") + describeCurrentFailure());
    }
    if (!alive)
        co_return;
    try {
        co_await m_categoryProvider.loadCategories();
    } catch (...) {
        kLog.warning(QStringLiteral("Categories not loaded: ") + describeCurrentFailure());
    }
    if (!alive)
        co_return;
    // Has to come after the lists: loadPromotion() looks up the names of products, groups and
    // categories by id.
    if (m_promotion)
        loadPromotion(*m_promotion);
    // Cleared only now, so the notification sent inside loadPromotion() still shows the form as
    // opening.
    m_opening = false;
    notifyListeners();
}

// The type is set before the conditions are read, because it picks the row layout and
// fillRowTexts() depends on it. Rows are rebuilt from scratch, then loadNames() replaces stored
// names with current ones.
void PromotionFormState::loadPromotion(const Promotion &promotion)
{
    m_name = promotion.promotionName;
    m_type = int(promotion.promotionType);
    m_start = promotion.startDate;
    m_end = promotion.endDate;
    m_sellProductId = promotion.sellProductId;
    m_sellProductName.reset();
    // "anytime" wins when present. Otherwise both apply_days and time_range must be there for
    // "select"; a filter with just one of them leaves the time settings as they were.
    if (const std::optional<QJsonObject> &filter = promotion.secondFilterJsonText) {
        if (filter->value(u"time").toString() == u"anytime") {
            m_timeFilterType = QStringLiteral("anytime");
        } else if (filter->contains(u"apply_days") && filter->contains(u"time_range")) {
            m_timeFilterType = QStringLiteral("select");
            if (filter->value(u"apply_days").isArray()) {
                m_applyDays.clear();
                // Days stored as something other than strings are turned into text, so a number 1
                // is kept as "1". The earlier ticks are dropped only when the stored value really
                // is an array.
                for (const QJsonValue &day : filter->value(u"apply_days").toArray())
                    m_applyDays.insert(day.isString() ? day.toString() : day.toVariant().toString());
            }
            if (filter->value(u"time_range").isObject()) {
                const QJsonObject range = filter->value(u"time_range").toObject();
                // The two ends are read independently: if one is unreadable, it keeps its current
                // value and the other is still taken.
                if (const std::optional<QTime> time = storedTime(range.value(u"start")))
                    m_startTime = *time;
                if (const std::optional<QTime> time = storedTime(range.value(u"end")))
                    m_endTime = *time;
            }
        }
    }
    // An id that is not in the product list, for instance after it was removed, shows as
    // "Unknown". The id itself is kept and goes out again with the next save.
    if (m_sellProductId) {
        const QHash<qint64, qsizetype> at = positions(products());
        m_sellProductName = at.contains(*m_sellProductId) ? products().at(at.value(*m_sellProductId)).name
                                                          : QStringLiteral("Unknown");
    }
    m_rows.clear();
    m_package.clear();
    const QJsonObject document = promotion.jsonPromoText.value_or(QJsonObject());
    try {
        if (m_type == 8) {
            const QJsonValue period = document.value(u"period_of_use");
            // A period that is not an integer leaves m_period alone; the text below is then made
            // from that value, so text and number agree.
            if (const std::optional<qint64> whole = core::JsonReader::toInteger(period))
                m_period = int(*whole);
            m_periodText = QString::number(m_period);
            if (document.value(u"product_list").isArray()) {
                for (const QJsonValue &item : document.value(u"product_list").toArray()) {
                    const core::JsonReader reader(item.toObject(), QStringLiteral("product_list"));
                    PackageRow row;
                    row.productId = reader.requireInt(QStringLiteral("product_id"));
                    // A missing quantity, or one stored as a string, reads as 1. The text gets
                    // three decimals, "1.000", the same form addPackageProduct() starts with.
                    row.qty = item.toObject().value(u"qty").toDouble(1.0);
                    row.qtyText = numfmt::formatFixed(row.qty, 3);
                    m_package.append(row);
                }
            }
        } else if (document.value(u"conditions").isArray()) {
            for (const QJsonValue &item : document.value(u"conditions").toArray()) {
                const QJsonObject json = item.toObject();
                Row row;
                // Each case copies just what its type stores; the other Row members keep their
                // defaults. The keys have their counterpart in buildJsonPromoText(), so a change
                // to one side needs the same change on the other.
                switch (m_type) {
                case 1: {
                    const auto c = PointRedemptionCondition::fromJson(json);
                    row.itemId = c.productId;
                    row.itemName = c.productName;
                    row.points = c.point;
                    break;
                }
                case 3: {
                    const auto c = ProductDiscountCondition::fromJson(json);
                    row.itemId = c.conditionProductId;
                    row.itemName = c.conditionProductName;
                    row.qty = c.conditionQty;
                    row.actionId = c.actionProductId;
                    row.actionName = c.actionProductName;
                    row.discountType = c.discountType;
                    row.amount = c.discountAmount;
                    break;
                }
                case 4: {
                    const auto c = ProductGroupDiscountCondition::fromJson(json);
                    row.itemId = c.conditionProductGroupId;
                    row.itemName = c.conditionProductGroupName;
                    row.qty = c.conditionQty;
                    row.discountType = c.discountType;
                    row.amount = c.discountAmount;
                    break;
                }
                case 5: {
                    const auto c = PointDiscountCondition::fromJson(json);
                    row.points = c.point;
                    row.amount = c.discountAmount;
                    break;
                }
                case 6: {
                    const auto c = CategoryDiscountCondition::fromJson(json);
                    row.itemId = c.conditionProductCategoryId;
                    row.itemName = c.conditionCategoryName;
                    row.discountType = c.discountType;
                    row.amount = c.discountAmount;
                    break;
                }
                case 7: {
                    const auto c = ProductSetDiscountCondition::fromJson(json);
                    row.productSet = c.productSet;
                    row.amount = c.discountAmount;
                    break;
                }
                // Type 2 and unknown types are read as purchase discounts, matching the default
                // branch that writes them.
                default: {
                    const auto c = PurchaseDiscountCondition::fromJson(json);
                    row.purchase = c.purchaseAmount;
                    row.discount = c.discount;
                    break;
                }
                }
                // Must follow the switch, because the texts are made from the values just copied.
                fillRowTexts(row);
                m_rows.append(row);
            }
        }
    } catch (const std::exception &e) {
        // A stored document this form cannot read opens without its rows.
        kLog.warning(QStringLiteral("Conditions not read: ") + describeFailure(e));
        // Rows read before the failing one go as well, so the form never holds part of a document.
        // refusal() then blocks saving types 1 to 8 until something is added.
        m_rows.clear();
        m_package.clear();
    }
    loadNames();
    notifyListeners();
}

// Current names from the loaded lists take precedence over those stored with the promotion. Where
// an id is not found, a row keeps its stored name, so a list that failed to load does not blank
// it.
void PromotionFormState::loadNames()
{
    // Built once for the whole pass, so a row costs a hash lookup instead of a scan of all
    // products.
    const QHash<qint64, qsizetype> at = positions(products());
    const auto productName = [&](qint64 id) -> std::optional<QString> {
        return at.contains(id) ? std::optional<QString>(products().at(at.value(id)).name) : std::nullopt;
    };
    for (Row &row : m_rows) {
        if (m_type == 1 || m_type == 3) {
            if (row.itemId)
                if (const auto name = productName(*row.itemId))
                    row.itemName = name;
            if (row.actionId)
                if (const auto name = productName(*row.actionId))
                    row.actionName = name;
        } else if (m_type == 4 && row.itemId) {
            // The id in itemId belongs to a group for type 4 and to a category for type 6, so it
            // must not be looked up among the products.
            for (const ProductGroup &group : groups())
                if (group.id == *row.itemId) {
                    row.itemName = group.name;
                    break;
                }
        } else if (m_type == 6 && row.itemId) {
            for (const Category &category : categories())
                if (category.id == *row.itemId) {
                    row.itemName = category.name;
                    break;
                }
        } else if (m_type == 7) {
            // as_const keeps the loop from detaching the shared list, as the row itself is not
            // const.
            for (const qint64 id : std::as_const(row.productSet))
                if (const auto name = productName(id))
                    row.setNames.insert(id, *name);
        }
    }
    // Package rows carry no stored name to fall back on: an id that is not found leaves the name
    // unset.
    for (PackageRow &row : m_package)
        row.productName = productName(row.productId);
}

// ---------------------------------------------------------------------------------------------
// General fields

void PromotionFormState::setType(int type)
{
    // Rows can't carry over, since the same itemId means a product, a group or a category
    // depending on the type. Choosing the current type again empties them too.
    m_type = type;
    m_rows.clear();
    m_package.clear();
    // submit() sends the sell product whatever the type, so one left from a package would
    // otherwise be saved with another kind of promotion. This call notifies by itself, before the
    // notification below.
    if (type != 8)
        clearSellProduct();
    notifyListeners();
}

void PromotionFormState::setStartDay(const QDate &day)
{
    // Starts at midnight, so the chosen day counts from its first moment.
    m_start = core::Clock::at(day, QTime(0, 0));
    notifyListeners();
}

void PromotionFormState::setEndDay(const QDate &day)
{
    // Runs to the last millisecond of the day. The same day picked as start and end gives
    // 00:00:00.000 to 23:59:59.999, which passes the order check in refusal().
    m_end = core::Clock::at(day, QTime(23, 59, 59, 999));
    notifyListeners();
}

void PromotionFormState::setTimeFilterType(const QString &type)
{
    m_timeFilterType = type;
    notifyListeners();
}

// Ticking a day twice changes nothing, as the days are a set. With the last one unticked,
// buildSecondFilterJson() yields no filter in "select" mode.
void PromotionFormState::setDayTicked(const QString &day, bool ticked)
{
    if (ticked)
        m_applyDays.insert(day);
    else
        m_applyDays.remove(day);
    notifyListeners();
}

void PromotionFormState::setStartTime(const QTime &time)
{
    m_startTime = time;
    notifyListeners();
}

void PromotionFormState::setEndTime(const QTime &time)
{
    m_endTime = time;
    notifyListeners();
}

void PromotionFormState::setSellProduct(const Product &product)
{
    m_sellProductId = product.id;
    m_sellProductName = product.name;
    notifyListeners();
}

void PromotionFormState::clearSellProduct()
{
    m_sellProductId.reset();
    m_sellProductName.reset();
    notifyListeners();
}

// ---------------------------------------------------------------------------------------------
// Condition rows

void PromotionFormState::fillRowTexts(Row &row) const
{
    // Old texts go first, so that none remain for fields the current type does not have. Needs
    // m_type and the row's values to be set already.
    row.texts.clear();
    for (const Field field : fieldsOf(m_type))
        row.texts.insert(field, initialText(m_type, field, row));
}

void PromotionFormState::addRow()
{
    Row row;
    // The quantity opens as "1" and so passes its check untouched.
    row.qty = 1;
    fillRowTexts(row);
    m_rows.append(row);
    notifyListeners();
}

// Later rows move up by one. Errors are keyed by position, so keys taken from an earlier
// fieldErrors() may then point at a different row.
void PromotionFormState::removeRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows.removeAt(row);
    notifyListeners();
}

// Keeps the text exactly as typed and stores a parsed value beside it. Text that can't be read
// gives 0, or 1 for the quantity; this stand-by value does not reach a save, because fieldErrors()
// reads the text and submit() stops on it. Listeners are not notified.
void PromotionFormState::setText(int row, Field field, const QString &text)
{
    if (row < 0 || row >= m_rows.size())
        return;
    Row &r = m_rows[row];
    r.texts.insert(field, text);
    switch (field) {
    case Field::Points:
        r.points = wholeOf(text).value_or(0);
        break;
    case Field::Qty:
        r.qty = wholeOf(text).value_or(1);
        break;
    case Field::Purchase:
        r.purchase = numberOf(text).value_or(0);
        break;
    case Field::Discount:
        r.discount = numberOf(text).value_or(0);
        break;
    case Field::Amount:
        r.amount = numberOf(text).value_or(0);
        break;
    }
}

// The amount stays as it is and is judged anew at the next check: 150 can be valid before the
// switch and over the limit once isPercent() holds.
void PromotionFormState::setDiscountType(int row, const QString &type)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].discountType = type;
    notifyListeners();
}

// The id is a product for types 1 and 3, a group for type 4 and a category for type 6. The caller
// must pass one that fits the current type.
void PromotionFormState::setItem(int row, qint64 id, const QString &name)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].itemId = id;
    m_rows[row].itemName = name;
    notifyListeners();
}

// Only type 3 writes this id to the document.
void PromotionFormState::setAction(int row, qint64 id, const QString &name)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].actionId = id;
    m_rows[row].actionName = name;
    notifyListeners();
}

// An id already in the set is ignored without a notification. The list gives the order and goes
// into the document; setNames only supplies names by id, so both are changed together.
void PromotionFormState::addToSet(int row, qint64 id, const QString &name)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).productSet.contains(id))
        return;
    m_rows[row].productSet.append(id);
    m_rows[row].setNames.insert(id, name);
    notifyListeners();
}

void PromotionFormState::removeFromSet(int row, qint64 id)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].productSet.removeOne(id);
    m_rows[row].setNames.remove(id);
    notifyListeners();
}

// ---------------------------------------------------------------------------------------------
// Package

void PromotionFormState::setPeriodText(const QString &text)
{
    m_periodText = text;
    const std::optional<qint64> whole = wholeOf(text);
    // wholeOf() allows values up to 1e15, more than an int holds, so the value is clamped before
    // narrowing: "5000000000" becomes INT_MAX. Unreadable text gives the default period here, but
    // fieldErrors() still reports it.
    m_period = whole ? int(std::clamp<qint64>(*whole, INT_MIN, INT_MAX)) : kDefaultPeriod;
}

// Does not look for duplicates itself; packageCandidates() is what leaves out products already in
// the package.
void PromotionFormState::addPackageProduct(const Product &product)
{
    m_package.append(PackageRow { product.id, product.name, 1.0, QStringLiteral("1.000") });
    notifyListeners();
}

void PromotionFormState::removePackageProduct(int row)
{
    if (row < 0 || row >= m_package.size())
        return;
    m_package.removeAt(row);
    notifyListeners();
}

void PromotionFormState::setPackageQtyText(int row, const QString &text)
{
    if (row < 0 || row >= m_package.size())
        return;
    m_package[row].qtyText = text;
    // Fractions are kept here, unlike a row's quantity: "0.5" gives 0.5. Unreadable text gives 1
    // until it is corrected, and fieldErrors() refuses it meanwhile.
    m_package[row].qty = numberOf(text).value_or(1.0);
}

// ---------------------------------------------------------------------------------------------
// Lists and pickers

const QList<Product> &PromotionFormState::products() const
{
    return m_productProvider.products();
}

const QList<ProductGroup> &PromotionFormState::groups() const
{
    return m_groupProvider.productGroups();
}

const QList<Category> &PromotionFormState::categories() const
{
    return m_categoryProvider.categories();
}

bool PromotionFormState::productsLoading() const
{
    return m_productProvider.isLoading();
}

// Returns positions in the given list, in its order, instead of copies of the products. They hold
// only as long as that list is unchanged, so they should be worked out again after a reload.
QList<qsizetype> PromotionFormState::candidates(const QList<Product> &products, const QSet<qint64> &excluded)
{
    QList<qsizetype> out;
    out.reserve(products.size());
    for (qsizetype i = 0; i < products.size(); ++i)
        if (!excluded.contains(products.at(i).id))
            out.append(i);
    return out;
}

// Leaves out the sell product as well as the products already chosen. Together with
// sellCandidates() this keeps one product from being offered both as the package and as part of
// it.
QList<qsizetype> PromotionFormState::packageCandidates() const
{
    QSet<qint64> excluded;
    if (m_sellProductId)
        excluded.insert(*m_sellProductId);
    for (const PackageRow &row : m_package)
        excluded.insert(row.productId);
    return candidates(products(), excluded);
}

// The sell product currently chosen is not excluded, so it still appears in its own picker.
QList<qsizetype> PromotionFormState::sellCandidates() const
{
    QSet<qint64> excluded;
    for (const PackageRow &row : m_package)
        excluded.insert(row.productId);
    return candidates(products(), excluded);
}

// ---------------------------------------------------------------------------------------------
// Documents

QJsonObject PromotionFormState::buildJsonPromoText() const
{
    // Uses the parsed values and not the texts, so it should run after fieldErrors() came back
    // empty; submit() keeps that order. Package products and the period take the place of
    // "conditions" for type 8.
    if (m_type == 8) {
        QJsonArray list;
        for (const PackageRow &row : m_package)
            list.append(
                QJsonObject { { QStringLiteral("product_id"), row.productId }, { QStringLiteral("qty"), row.qty } });
        return { { QStringLiteral("period_of_use"), m_period }, { QStringLiteral("product_list"), list } };
    }
    QJsonArray conditions;
    // Rows keep their order. Only ids are written, no names; those are looked up again when the
    // promotion is next opened.
    for (const Row &row : m_rows) {
        switch (m_type) {
        case 1:
            conditions.append(QJsonObject {
                { QStringLiteral("product_id"), idOrNull(row.itemId) }, { QStringLiteral("point"), row.points } });
            break;
        case 3:
            conditions.append(QJsonObject { { QStringLiteral("condition_product_id"), idOrNull(row.itemId) },
                { QStringLiteral("condition_qty"), row.qty },
                { QStringLiteral("action_product_id"), idOrNull(row.actionId) },
                { QStringLiteral("discount_type"), row.discountType },
                { QStringLiteral("discount_amount"), row.amount } });
            break;
        case 4:
            conditions.append(QJsonObject { { QStringLiteral("condition_product_group_id"), idOrNull(row.itemId) },
                { QStringLiteral("condition_qty"), row.qty }, { QStringLiteral("discount_type"), row.discountType },
                { QStringLiteral("discount_amount"), row.amount } });
            break;
        case 5:
            conditions.append(QJsonObject {
                { QStringLiteral("point"), row.points }, { QStringLiteral("discount_amount"), row.amount } });
            break;
        case 6:
            conditions.append(QJsonObject { { QStringLiteral("condition_product_category_id"), idOrNull(row.itemId) },
                { QStringLiteral("discount_type"), row.discountType },
                { QStringLiteral("discount_amount"), row.amount } });
            break;
        case 7: {
            QJsonArray set;
            for (const qint64 id : row.productSet)
                set.append(id);
            conditions.append(QJsonObject {
                { QStringLiteral("product_set"), set }, { QStringLiteral("discount_amount"), row.amount } });
            break;
        }
        default: // type 2, and any type outside 1 to 8
            conditions.append(QJsonObject {
                { QStringLiteral("purchase_amount"), row.purchase }, { QStringLiteral("discount"), row.discount } });
            break;
        }
    }
    return { { QStringLiteral("conditions"), conditions } };
}

std::optional<QJsonObject> PromotionFormState::buildSecondFilterJson() const
{
    // Any mode but "select" counts as anytime, and the ticked days and hours are then left out.
    if (m_timeFilterType != u"select")
        return QJsonObject { { QStringLiteral("time"), QStringLiteral("anytime") } };
    // No result at all differs from "anytime": the draft gets no time filter.
    if (m_applyDays.isEmpty())
        return std::nullopt;
    QStringList days(m_applyDays.cbegin(), m_applyDays.cend());
    // A QSet has no fixed order; sorting makes the same days give the same document. The order is
    // alphabetical, so "friday" comes before "monday".
    std::sort(days.begin(), days.end());
    return QJsonObject { { QStringLiteral("apply_days"), QJsonArray::fromStringList(days) },
        { QStringLiteral("time_range"),
            QJsonObject { { QStringLiteral("start"), timeText(m_startTime) },
                { QStringLiteral("end"), timeText(m_endTime) } } } };
}

// ---------------------------------------------------------------------------------------------
// Save

QString PromotionFormState::fieldKey(int row, Field field)
{
    // Rows count from 0 and the field appears as its enum number, so reordering the enum changes
    // the keys. Build keys with this function instead of spelling them out.
    return QStringLiteral("row%1.%2").arg(row).arg(int(field));
}

QString PromotionFormState::packageQtyKey(int row)
{
    return QStringLiteral("package%1.qty").arg(row);
}

// Worked out afresh from the texts at each call; nothing is stored. An empty result means that
// every checked field passed, but missing rows, dates or products are left to refusal().
QHash<QString, QString> PromotionFormState::fieldErrors() const
{
    QHash<QString, QString> errors;
    if (m_name.trimmed().isEmpty())
        errors.insert(kNameKey, QStringLiteral("กรุณากรอกชื่อโปรโมชั่น"));
    if (m_type == 8) {
        const QString period = m_periodText.trimmed();
        // Blank and out-of-range periods share one key, so at most one message shows. "1.5" and
        // "0" both get the second one.
        if (period.isEmpty())
            errors.insert(kPeriodKey, QStringLiteral("กรุณากรอกระยะเวลาการใช้งาน"));
        else if (!wholeOf(period) || *wholeOf(period) < 1)
            errors.insert(kPeriodKey, QStringLiteral("ระยะเวลาต้องมากกว่า 0 วัน"));
        for (int i = 0; i < m_package.size(); ++i) {
            const QString qty = m_package.at(i).qtyText.trimmed();
            if (qty.isEmpty())
                errors.insert(packageQtyKey(i), QStringLiteral("กรอกจำนวน"));
            else if (!numberOf(qty) || *numberOf(qty) <= 0)
                errors.insert(packageQtyKey(i), QStringLiteral("ต้อง > 0"));
        }
        // Type 8 has no condition rows, so the row checks below are skipped.
        return errors;
    }
    for (int i = 0; i < m_rows.size(); ++i)
        for (const Field field : fieldsOf(m_type))
            if (const QString message = fieldMessage(m_type, field, m_rows.at(i)); !message.isEmpty())
                errors.insert(fieldKey(i, field), message);
    return errors;
}

// Covers what has no input field to show a message under. Returns the first problem found, in the
// order dates, rows, package, and an empty text when there is none.
QString PromotionFormState::refusal() const
{
    // Both dates must be present before the comparison below, and submit() relies on this test
    // when it dereferences them.
    if (!m_start || !m_end)
        return QStringLiteral("กรุณาเลือกวันที่เริ่มต้นและวันที่สิ้นสุด");
    if (*m_end < *m_start)
        return QStringLiteral("วันที่สิ้นสุดต้องมากกว่าหรือเท่ากับวันที่เริ่มต้น");
    // The range test also guards the array index. A type outside 1 to 8 gets past this point even
    // without rows.
    if (m_type >= 1 && m_type <= 7 && m_rows.isEmpty())
        return kRowsMissing[m_type - 1];
    if (m_type == 8) {
        if (m_package.isEmpty())
            return QStringLiteral("กรุณาเพิ่มสินค้าในแพคเกจอย่างน้อย 1 รายการ");
        if (!m_sellProductId)
            return QStringLiteral("กรุณาเลือกสินค้าสำหรับขายแพคเกจ");
    }
    return {};
}

// The outcome tells how far it got: wholly empty when a save is already running, field errors, a
// refusal, or a message with ok set or not. Field errors come first, so a refusal appears only
// once the inputs are valid.
QCoro::Task<PromotionFormState::SaveOutcome> PromotionFormState::submit()
{
    SaveOutcome outcome;
    if (m_saving)
        co_return outcome;
    outcome.fieldErrors = fieldErrors();
    if (!outcome.fieldErrors.isEmpty())
        co_return outcome;
    outcome.refusal = refusal();
    if (!outcome.refusal.isEmpty())
        co_return outcome;
    const QPointer<PromotionFormState> alive(this);
    // Set before the first await, so a second call made during the request returns at the top.
    m_saving = true;
    notifyListeners();
    // The draft is complete before the request starts, so edits made while it runs do not change
    // what is sent.
    PromotionDraft draft;
    draft.name = m_name.trimmed();
    draft.type = m_type;
    draft.start = *m_start;
    draft.end = *m_end;
    draft.conditions = buildJsonPromoText();
    draft.timeFilter = buildSecondFilterJson();
    draft.sellProductId = m_sellProductId;
    const bool editing = m_promotion.has_value();
    const qint64 id = editing ? m_promotion->id : 0;
    bool saved = false;
    if (editing)
        saved = co_await m_promotions.updatePromotion(id, draft);
    else
        saved = co_await m_promotions.createPromotion(draft);
    // With the form gone, the outcome goes back with ok false and no message, even if the save
    // itself succeeded.
    if (!alive)
        co_return outcome;
    m_saving = false;
    notifyListeners();
    outcome.ok = saved;
    if (saved)
        outcome.message = editing ? QStringLiteral("อัปเดตโปรโมชั่นสำเร็จ") : QStringLiteral("สร้างโปรโมชั่นสำเร็จ");
    else
        outcome.message = m_promotions.error().value_or(QString()).isEmpty() ? QStringLiteral("เกิดข้อผิดพลาด")
                                                                             : *m_promotions.error();
    co_return outcome;
}

QCoro::Task<Outcome> PromotionFormState::toggleStatus()
{
    // An empty outcome, with neither ok nor a message, means nothing was sent: the promotion is
    // new, or a save or another switch is running.
    Outcome outcome;
    // A second switch while the first one's request runs would switch the promotion back.
    if (!m_promotion || m_saving)
        co_return outcome;
    const QPointer<PromotionFormState> alive(this);
    m_saving = true;
    notifyListeners();
    const bool switched = co_await m_promotions.togglePromotionStatus(m_promotion->id);
    if (!alive)
        co_return outcome;
    m_saving = false;
    notifyListeners();
    // The copy in m_promotion is not changed here; only the result is reported.
    outcome.ok = switched;
    if (switched)
        outcome.message = QStringLiteral("เปลี่ยนสถานะโปรโมชั่นแล้ว");
    else
        outcome.message = m_promotions.error().value_or(QString()).isEmpty() ? QStringLiteral("เกิดข้อผิดพลาด")
                                                                             : *m_promotions.error();
    co_return outcome;
}

// ---------------------------------------------------------------------------------------------
// Texts

QString PromotionFormState::typeItemText(int type)
{
    static const QString kItems[] = { QStringLiteral("1 : แต้มแลกสินค้า"), QStringLiteral("2 : ส่วนลดตามเงื่อนไขยอดซื้อ"),
        QStringLiteral("3 : ส่วนลดเงื่อนไขสินค้า"), QStringLiteral("4 : ส่วนลดเงื่อนไขกลุ่มสินค้า"),
        QStringLiteral("5 : แต้มแลกส่วนลดอย่างเดียว"), QStringLiteral("6 : ส่วนลดตามหมวดหมู่สินค้า"),
        QStringLiteral("7 : ส่วนลดตามการจัดเซต"), QStringLiteral("8 : โปรโมชั่นเซตแพคเกจ") };
    // The range test guards the index; any other type gives an empty text.
    return type >= 1 && type <= 8 ? kItems[type - 1] : QString();
}

QString PromotionFormState::sectionTitle(int type)
{
    static const QString kTitles[] = { QStringLiteral("เงื่อนไขแต้มแลกส่วนลด"), QStringLiteral("เงื่อนไขส่วนลดตามยอดซื้อ"),
        QStringLiteral("เงื่อนไขส่วนลดสินค้า"), QStringLiteral("เงื่อนไขส่วนลดกลุ่มสินค้า"),
        QStringLiteral("เงื่อนไขแต้มแลกส่วนลดอย่างเดียว"), QStringLiteral("เงื่อนไขส่วนลดหมวดหมู่สินค้า"),
        QStringLiteral("เงื่อนไขส่วนลดตามการจัดเซต") };
    // Only types 1 to 7 have condition rows, so type 8 gets no title.
    return type >= 1 && type <= 7 ? kTitles[type - 1] : QString();
}

const QStringList &PromotionFormState::dayNames()
{
    // These English names are what goes into apply_days, so they must not be translated. Their
    // order has to match the labels in dayLabel(), which are found by position.
    static const QStringList kDays { QStringLiteral("monday"), QStringLiteral("tuesday"), QStringLiteral("wednesday"),
        QStringLiteral("thursday"), QStringLiteral("friday"), QStringLiteral("saturday"), QStringLiteral("sunday") };
    return kDays;
}

QString PromotionFormState::dayLabel(const QString &day)
{
    static const QStringList kLabels { QStringLiteral("จันทร์"), QStringLiteral("อังคาร"), QStringLiteral("พุธ"),
        QStringLiteral("พฤหัสบดี"), QStringLiteral("ศุกร์"), QStringLiteral("เสาร์"), QStringLiteral("อาทิตย์") };
    const qsizetype at = dayNames().indexOf(day);
    // A day outside the list is shown as it is, such as a "1" that loadPromotion() made from a
    // stored number.
    return at < 0 ? day : kLabels.at(at);
}

// Whatever is returned must be readable by numberOf() or wholeOf(), because fieldErrors() checks
// these texts even if the user never touches them.
QString PromotionFormState::initialText(int type, Field field, const Row &row)
{
    switch (field) {
    case Field::Points:
        return QString::number(row.points);
    case Field::Qty:
        return QString::number(row.qty);
    case Field::Purchase:
        return plainAmount(row.purchase);
    case Field::Discount:
        return plainAmount(row.discount);
    case Field::Amount:
        // Type 5 shows 12.5 as "12.5"; the other types use three decimals, "12.500".
        return type == 5 ? plainAmount(row.amount) : numfmt::formatFixed(row.amount, 3);
    }
    return {};
}

// Pads to two digits, so 9:05 gives "09:05", which storedTime() reads back. Seconds are dropped.
QString PromotionFormState::timeText(const QTime &time)
{
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}
