#pragma once
// The customers of one page of the customer list for a list view, and the card each is drawn as:
// a badge with the first letter, the name, the phone, e-mail, points and price-list lines, and
// the edit and detail buttons at the end. One row per customer; no widget per record.
#include "models/customers/customer.h"
#include "widgets/record_list_model.h"

#include <QPixmap>
#include <QStyledItemDelegate>

class CustomerListModel final : public RecordListModel<Customer>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerListModel)

public:
    // Qt::DisplayRole is the name; the lines under it come by LinesRole (a QStringList), the
    // price list's name by PricelistRole (empty when the card shows none).
    enum Role { LinesRole = Qt::UserRole + 1, PricelistRole, BadgeRole };

    using RecordListModel::RecordListModel;

    // The texts of a card, as the view shows them.
    static QString badgeText(const Customer &customer);
    static QStringList lines(const Customer &customer);
    static QString pricelistLine(const Customer &customer);
    // The round badge of a customer: `text` in white bold on the theme's primary colour.
    static QPixmap badgePicture(const QString &text, int diameter);

protected:
    QVariant dataOf(const Customer &customer, int role) const override;
};

// Draws a customer's card; a release on its edit button asks for the form, anywhere else on the
// card for the detail.
class CustomerCardDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerCardDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

    // Where the edit and the detail buttons of a card drawn in `card` lie.
    static QRect editButtonRect(const QRect &card);
    static QRect detailButtonRect(const QRect &card);

Q_SIGNALS:
    void editRequested(int row);
    void detailRequested(int row);
};
