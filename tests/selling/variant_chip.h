#pragma once
// The chip of an attribute's value in the product group's variant dialog, by its object name
// ("variantChip:Colour" for the chip of all values, "variantChip:Colour=Red" for one value).
#include "../common/named_widget.h"

#include <QPushButton>
#include <QString>
#include <optional>

namespace varianttest {

inline QPushButton *chip(const QWidget *dialog, const QString &attribute, const std::optional<QString> &value)
{
    return testseam::named<QPushButton>(
        dialog, QStringLiteral("variantChip:") + attribute + (value ? QStringLiteral("=") + *value : QString()));
}

} // namespace varianttest
