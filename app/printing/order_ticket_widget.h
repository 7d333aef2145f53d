#pragma once
// The printed order ticket of café mode, printed before the receipt for the kitchen or counter:
// the queue number large, then each item with its note and quantity, then the date. Fixed text
// sizes in the default faces; only the paper width and resolution come from the settings.
#include "models/settings/print_settings.h"
#include "models/shared/receipt_item.h"
#include "printing/print_column.h"

#include <QList>

class OrderTicketWidget final
{
public:
    OrderTicketWidget(PrintSettings settings, int queueNumber, QList<ReceiptItem> items, QString dateText);

    // Writes the console lines of the ticket's items, then lays it out in a column as wide as the
    // receipt's (drawn as far left of the renderer's box).
    print::Column build() const;

    // "3" for a whole quantity, "1.50" for a weighed or fractional one.
    static QString quantityText(const ReceiptItem &item);

private:
    PrintSettings m_settings;
    int m_queueNumber;
    QList<ReceiptItem> m_items;
    QString m_dateText;
};
