#pragma once
// A weighed product's trip to the label scale at the end of a save. The save itself has already
// succeeded: what happens here only ever ends in a warning for the screen to show.
#include "models/products/product.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class ScaleService;

struct LabelScaleWarning final
{
    QString text;
    int durationMs = 0;
};

// Sends `record` to the scale at `scaleAddress` when it is weighed, the scale is configured and its
// barcode is a key code; answers the orange message to show, or none.
QCoro::Task<std::optional<LabelScaleWarning>> sendSavedProductToScale(
    Product record, std::optional<QString> scaleAddress, const ScaleService &scale);
