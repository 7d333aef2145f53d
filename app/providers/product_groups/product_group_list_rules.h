#pragma once
// What the product list's group tab decides: which groups pass its status filter, what stands in
// for an empty list, the lines of a group's row, the actions of its menu, and the texts of the
// questions before switching a group on or off or deleting it.
#include "models/product_groups/product_group.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace grouplist {

struct Status
{
    QString value; // "all", "active" or "inactive"
    QString label;
};
const QList<Status> &statuses();

// The groups of `groups` that pass `status`, in their order.
QList<ProductGroup> filtered(const QList<ProductGroup> &groups, const QString &status);

// What the content area shows.
enum class Content { Spinner, Empty, NoMatch, List };
Content contentFor(bool isLoading, const QList<ProductGroup> &groups, const QList<ProductGroup> &shown);
QString emptyTitle(const QString &appliedSearch);

QString basePriceLine(const ProductGroup &group); // "ราคาฐาน: ฿1,234.50"
std::optional<QString> variantLine(const ProductGroup &group); // only for a count above 0

// "edit", then "disable" for an active group or "activate" for an inactive one, then "delete".
QStringList menuActions(const ProductGroup &group);

struct QuestionText
{
    QString title;
    QString text;
    QString notice; // the orange warning; empty for none
    QString confirmLabel;
    QString confirmVariant;
};
QuestionText activateQuestion(const ProductGroup &group);
QuestionText disableQuestion(const ProductGroup &group);
QuestionText deleteQuestion(const ProductGroup &group);

QString failureText(const QString &failure); // "เกิดข้อผิดพลาด: " + the failure

} // namespace grouplist
