#pragma once
// One printed line of a receipt or order ticket, made by the printing callers from each line of
// the sale.
#include <QString>
#include <QStringList>
#include <optional>

struct ReceiptItem final
{
    QString name;
    double quantity = 0;
    double price = 0; // the unit price
    double total = 0; // price times quantity, worked out by the maker of the line
    bool isWeight = false;
    std::optional<QString> unit; // the packaging unit's name
    std::optional<QStringList> serialNumbers;
    std::optional<QString> orderNote;

    friend bool operator==(const ReceiptItem &, const ReceiptItem &) = default;
};
