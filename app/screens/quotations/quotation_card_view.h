#pragma once
// The quotation list's cards: the page's quotations as a list model and the delegate that paints
// one card each (number and status badge, customer, creation time, validity date in its colour,
// the number of lines and the total). The whole card is the tap target.
#include "models/quotations/quotation.h"
#include "widgets/record_list_model.h"

#include <QStyledItemDelegate>

class QuotationListModel final : public RecordListModel<Quotation>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuotationListModel)

public:
    enum Role { QuotationIdRole = Qt::UserRole + 1 };

    using RecordListModel::RecordListModel;

protected:
    // Display: the quotation number ("N/A" without one); QuotationIdRole: its id, when it has one.
    QVariant dataOf(const Quotation &quotation, int role) const override;
};

class QuotationCardDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuotationCardDelegate)

public:
    explicit QuotationCardDelegate(const QuotationListModel &model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The text lines of a card, top to bottom (what paint draws, for the card's accessible text).
    static QStringList lines(const Quotation &quotation);

private:
    const QuotationListModel &m_model;
};
