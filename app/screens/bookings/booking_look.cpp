/*
 * Builds filter chips and marks the chosen one. The two functions are linked by the "chipValue"
 * property, which holds the value of a chip, so the caller keeps just the returned list.
 */
#include "screens/bookings/booking_look.h"

#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVariant>

namespace bookinglook {

QList<QPushButton *> addFilterChips(QWidget *parent, QHBoxLayout *row, const QString &name,
    const QList<std::pair<QString, std::optional<QString>>> &choices, QObject *context,
    std::function<void(std::optional<QString>)> onPress)
{
    QList<QPushButton *> chips;
    for (const auto &[label, value] : choices) {
        auto *chip = new QPushButton(label, parent);
        chip->setObjectName(name);
        chip->setCheckable(true);
        // The chip for all stores an invalid QVariant, which keeps it apart from a chip whose
        // value is an empty string.
        chip->setProperty("chipValue", value ? QVariant(*value) : QVariant());
        const std::optional<QString> pressed = value;
        QObject::connect(chip, &QPushButton::clicked, context, [onPress, pressed] { onPress(pressed); });
        row->addWidget(chip);
        chips.append(chip);
    }
    row->addStretch(1);
    return chips;
}

void showChosenChip(const QList<QPushButton *> &chips, const std::optional<QString> &chosen)
{
    for (QPushButton *chip : chips) {
        const QVariant value = chip->property("chipValue");
        // With "pending" chosen, the chip holding "pending" matches; with none chosen, the chip
        // without a value does.
        const bool isChosen = value.isValid() ? chosen == value.toString() : !chosen;
        // A new chip has no variant property, so its first pass styles it even if its checked
        // state already fits.
        if (chip->isChecked() != isChosen || chip->property("variant").isNull()) {
            chip->setChecked(isChosen);
            AppTheme::setVariant(chip, isChosen ? QString() : QStringLiteral("secondary"));
        }
    }
}

} // namespace bookinglook
