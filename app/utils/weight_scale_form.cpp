#include "utils/weight_scale_form.h"

#include "utils/number_format.h"

#include <algorithm>
#include <cmath>

namespace {
int portNumber(const QString &name)
{
    QString rest = name;
    rest.remove(QStringLiteral("COM"));
    bool ok = false;
    const int number = rest.toInt(&ok);
    return ok ? number : 0;
}
} // namespace

namespace WeightScaleForm {

QStringList portChoices(const QStringList &present, const QString &selected)
{
    QStringList ports = present;
    for (int i = 1; i <= 20; ++i) {
        const QString name = QStringLiteral("COM") + QString::number(i);
        if (!ports.contains(name))
            ports << name;
    }
    std::stable_sort(
        ports.begin(), ports.end(), [](const QString &a, const QString &b) { return portNumber(a) < portNumber(b); });
    if (!ports.contains(selected))
        ports.prepend(selected);
    return ports;
}

QString timeoutText(double seconds)
{
    return numfmt::formatShortest(seconds);
}

std::optional<double> parseTimeout(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> timeoutError(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("กรุณาระบุ timeout");
    const std::optional<double> value = parseTimeout(text);
    if (!value || *value <= 0)
        return QStringLiteral("ต้องเป็นตัวเลขมากกว่า 0");
    return std::nullopt;
}

} // namespace WeightScaleForm
