#pragma once
// What the promotion form does without widgets: its general fields (name, type, dates, the days
// and hours of use, the product that sells a package), the condition rows of the chosen type
// with the texts of their number fields, the package of a type-8 promotion, the checks a save
// runs in their order, the condition document and time filter it sends, the reading back of a
// promotion being edited (names from the lists the form loaded), the pickers' candidates, and
// the save and status switch through PromotionProvider. A picked end date is the end of that day,
// so a promotion ending on the 31st still applies on the 31st.
#include "core/change_notifier.h"
#include "models/product_groups/product_group.h"
#include "models/products/category.h"
#include "models/products/product.h"
#include "models/promotions/promotion.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTime>
#include <optional>

namespace core {
class AppScope;
}
class CategoryProvider;
class ProductGroupProvider;
class ProductProvider;
class PromotionProvider;

class PromotionFormState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PromotionFormState)

public:
    // The number fields of a condition row.
    enum class Field { Points, Qty, Purchase, Discount, Amount };

    // One condition row of types 1 to 7: the record's values and the texts of its number fields
    // (a save checks the texts; each change of a text stores its value, or the field's fallback).
    struct Row
    {
        std::optional<qint64> itemId; // the product (1), condition product (3), group (4), category (6)
        std::optional<QString> itemName;
        std::optional<qint64> actionId; // type 3's discounted product
        std::optional<QString> actionName;
        QString discountType = QStringLiteral("percent");
        QList<qint64> productSet; // type 7, in the order added
        QHash<qint64, QString> setNames;
        qint64 points = 0;
        qint64 qty = 1;
        double purchase = 0;
        double discount = 0;
        double amount = 0;
        QMap<Field, QString> texts;
        bool isPercent() const { return discountType == u"percent"; }
    };

    // One product of a type-8 package.
    struct PackageRow
    {
        qint64 productId = 0;
        std::optional<QString> productName;
        double qty = 1.0;
        QString qtyText = QStringLiteral("1.000");
    };

    static constexpr int kDefaultPeriod = 365;

    PromotionFormState(core::AppScope &scope, std::optional<Promotion> promotion, QObject *parent = nullptr);
    ~PromotionFormState() override;

    bool isEditMode() const { return m_promotion.has_value(); }
    const std::optional<Promotion> &promotion() const { return m_promotion; }
    // True from construction until the opening sequence has ended.
    bool isOpening() const { return m_opening; }
    bool isSaving() const { return m_saving; }

    // --- The opening: the product, group and category lists one after the other (a failed one
    // does not stop the others), then in edit mode the promotion's values.
    QCoro::Task<void> open();
    // Fills the form from `promotion`, names from the loaded lists (the edit load).
    void loadPromotion(const Promotion &promotion);

    // --- General fields.
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    int type() const { return m_type; }
    // Empties every condition row and the package rows; a type other than 8 also clears the
    // product to sell. The period of use stays.
    void setType(int type);
    const std::optional<QDateTime> &start() const { return m_start; }
    const std::optional<QDateTime> &end() const { return m_end; }
    void setStartDay(const QDate &day); // that day's 00:00 local time
    void setEndDay(const QDate &day); // that day's 23:59:59.999 local time
    const QString &timeFilterType() const { return m_timeFilterType; }
    void setTimeFilterType(const QString &type);
    const QSet<QString> &applyDays() const { return m_applyDays; }
    void setDayTicked(const QString &day, bool ticked);
    QTime startTime() const { return m_startTime; }
    QTime endTime() const { return m_endTime; }
    void setStartTime(const QTime &time);
    void setEndTime(const QTime &time);
    const std::optional<qint64> &sellProductId() const { return m_sellProductId; }
    const std::optional<QString> &sellProductName() const { return m_sellProductName; }
    void setSellProduct(const Product &product);
    void clearSellProduct();

    // --- Condition rows of the chosen type.
    const QList<Row> &rows() const { return m_rows; }
    void addRow();
    void removeRow(int row);
    void setText(int row, Field field, const QString &text); // no notification: the form keeps its fields
    void setDiscountType(int row, const QString &type);
    void setItem(int row, qint64 id, const QString &name);
    void setAction(int row, qint64 id, const QString &name);
    void addToSet(int row, qint64 id, const QString &name); // a product already in the set changes nothing
    void removeFromSet(int row, qint64 id);

    // --- The package (type 8).
    int periodOfUse() const { return m_period; }
    const QString &periodText() const { return m_periodText; }
    void setPeriodText(const QString &text); // no notification
    const QList<PackageRow> &packageRows() const { return m_package; }
    void addPackageProduct(const Product &product);
    void removePackageProduct(int row);
    void setPackageQtyText(int row, const QString &text); // no notification

    // --- The lists the pickers and name loaders read (loaded by open()).
    const QList<Product> &products() const;
    const QList<ProductGroup> &groups() const;
    const QList<Category> &categories() const;
    bool productsLoading() const;
    // Positions in products(): every product but the product to sell and the package's rows.
    QList<qsizetype> packageCandidates() const;
    // Positions in products(): every product that is not a package row.
    QList<qsizetype> sellCandidates() const;
    // Positions in `products` whose id is not in `excluded`, in their order.
    static QList<qsizetype> candidates(const QList<Product> &products, const QSet<qint64> &excluded);

    // --- Documents.
    QJsonObject buildJsonPromoText() const;
    std::optional<QJsonObject> buildSecondFilterJson() const;

    // --- The save. The field messages by fieldKey (and "name"); a refusal shown in a red bar.
    static QString fieldKey(int row, Field field);
    static QString packageQtyKey(int row);
    static inline const QString kNameKey = QStringLiteral("name");
    static inline const QString kPeriodKey = QStringLiteral("period");
    QHash<QString, QString> fieldErrors() const;
    // The first refusal after the field checks (dates, rows, package, product to sell); empty
    // when the save may be sent.
    QString refusal() const;
    // A save's outcome: ok when saved; its message is the success text, or the failure text when
    // sent and refused.
    struct SaveOutcome : Outcome
    {
        QHash<QString, QString> fieldErrors;
        QString refusal; // nothing was sent
    };
    QCoro::Task<SaveOutcome> submit();
    // Edit mode: switches the promotion on or off (unsaved changes are not sent). The text of
    // the outcome: the success text, or the failure; none (nothing sent) while a save or a switch
    // of the form is under way.
    QCoro::Task<Outcome> toggleStatus();

    // --- Texts the form shows.
    static QString typeItemText(int type);
    static QString sectionTitle(int type);
    static QString dayLabel(const QString &day);
    static const QStringList &dayNames(); // Monday to Sunday
    // A number field's text when its row is shown first.
    static QString initialText(int type, Field field, const Row &row);
    static QString timeText(const QTime &time); // "09:05"

private:
    void fillRowTexts(Row &row) const;
    void loadNames();

    ProductProvider &m_productProvider;
    ProductGroupProvider &m_groupProvider;
    CategoryProvider &m_categoryProvider;
    PromotionProvider &m_promotions;
    std::optional<Promotion> m_promotion;
    bool m_opening = true; // until open() has run
    bool m_saving = false;

    QString m_name;
    int m_type = 1;
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    QString m_timeFilterType = QStringLiteral("anytime");
    QSet<QString> m_applyDays;
    QTime m_startTime { 9, 0 };
    QTime m_endTime { 17, 0 };
    std::optional<qint64> m_sellProductId;
    std::optional<QString> m_sellProductName;
    QList<Row> m_rows;
    int m_period = kDefaultPeriod;
    QString m_periodText = QString::number(kDefaultPeriod);
    QList<PackageRow> m_package;
};
