#pragma once
// What the booking and resource pages share: a row of filter chips of which one (or "all") is
// chosen, and the chosen one shown filled.
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QHBoxLayout;
class QObject;
class QPushButton;
class QWidget;

namespace bookinglook {

// One chip a choice (its label and value, none for all), named `name`, added to `row`; a press
// runs `onPress` with the chip's value in `context`.
QList<QPushButton *> addFilterChips(QWidget *parent, QHBoxLayout *row, const QString &name,
    const QList<std::pair<QString, std::optional<QString>>> &choices, QObject *context,
    std::function<void(std::optional<QString>)> onPress);
// Fills the chip of `chosen` (the chip for all when none) and outlines the others.
void showChosenChip(const QList<QPushButton *> &chips, const std::optional<QString> &chosen);

} // namespace bookinglook
