#pragma once
// What the product list's group tab decides without widgets: the search it applied and its
// status filter, the groups that pass them and what stands in for an empty list, the lines of a
// group's row, the actions of its menu and the texts of the questions before switching a group on
// or off or deleting it, and the requests it makes of the application-wide group and product
// holders (their failures pass to the tab, which tells them). Owned by its tab; it follows the
// group holder's changes.
#include "core/change_notifier.h"
#include "models/product_groups/product_group.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class ProductGroupProvider;
class ProductProvider;

class ProductGroupListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductGroupListState)

public:
    struct Status
    {
        QString value; // "all", "active" or "inactive"
        QString label;
    };
    static const QList<Status> &statuses();

    // The groups of `groups` that pass `status`, in their order.
    static QList<ProductGroup> filtered(const QList<ProductGroup> &groups, const QString &status);

    // What the content area shows.
    enum class Content { Spinner, Empty, NoMatch, List };
    static Content contentFor(bool isLoading, const QList<ProductGroup> &groups, const QList<ProductGroup> &shown);
    static QString emptyTitle(const QString &appliedSearch);

    static QString basePriceLine(const ProductGroup &group); // "ราคาฐาน: ฿1,234.50"
    static std::optional<QString> variantLine(const ProductGroup &group); // only for a count above 0

    // "edit", then "disable" for an active group or "activate" for an inactive one, then "delete".
    static QStringList menuActions(const ProductGroup &group);

    struct QuestionText
    {
        QString title;
        QString text;
        QString notice; // the orange warning; empty for none
        QString confirmLabel;
        QString confirmVariant;
    };
    static QuestionText activateQuestion(const ProductGroup &group);
    static QuestionText disableQuestion(const ProductGroup &group);
    static QuestionText deleteQuestion(const ProductGroup &group);

    static QString failureText(const QString &failure); // "เกิดข้อผิดพลาด: " + the failure

    ProductGroupListState(ProductGroupProvider &groups, ProductProvider &products, QObject *parent = nullptr);

    const QString &appliedSearch() const { return m_appliedSearch; }
    const QString &statusFilter() const { return m_status; }
    int loadCount() const { return m_loadCount; } // finished loads of either kind, for waiting on one
    bool isLoading() const;
    // The holder's groups that pass the status filter, and what the content area shows for them.
    QList<ProductGroup> shownGroups() const;
    Content content() const;

    // None of these load.
    void applySearch(const QString &text); // trimmed
    void setStatusFilter(const QString &status);

    // The requests; their failures pass to the caller. A load of either kind is counted as it
    // ends, answered or failed.
    QCoro::Task<void> load();
    // The groups through the device's cache, then every product; `productsReloading` is emitted
    // between the two. Both steps go on when the state has gone (the holders outlive it).
    QCoro::Task<void> reloadWithCache();
    QCoro::Task<void> switchGroup(qint64 id, bool activate);
    QCoro::Task<void> deleteGroup(qint64 id);

Q_SIGNALS:
    void productsReloading();

private:
    std::optional<QString> searchOrNone() const;

    ProductGroupProvider &m_groups;
    ProductProvider &m_products;
    QString m_appliedSearch;
    QString m_status = QStringLiteral("active");
    int m_loadCount = 0;
};
