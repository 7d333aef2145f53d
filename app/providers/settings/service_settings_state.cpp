/*
 * Moves the working hours between the page's editable copy and the shop's setting. load() makes
 * sure the settings holder has its list and reads the hours out of it; save() turns the edited
 * hours into text and hands them to the holder. Neither sends a notification itself: the awaited
 * result tells the caller when to redraw or what to show.
 */
#include "providers/settings/service_settings_state.h"

#include "core/console_log.h"
#include "providers/settings/settings_provider.h"
#include "services/api/failure_text.h"
#include "utils/translation_provider.h"

#include <QPointer>

namespace {
// The console lines keep the name of the page they speak for.
const core::Logger kLog { QStringLiteral("ServiceSettingsScreen") };
} // namespace

ServiceSettingsState::ServiceSettingsState(SettingsProvider &settings, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_settings(settings)
{
}

QString ServiceSettingsState::roundingLabel(const QString &rounding)
{
    if (rounding == QLatin1String("up"))
        return QStringLiteral("ปัดขึ้น");
    if (rounding == QLatin1String("down"))
        return QStringLiteral("ปัดลง");
    // The fallback for any other value, an unknown one included: more than half rounds up, less
    // than half rounds down.
    return QStringLiteral("เกินครึ่งปัดขึ้น น้อยกว่าครึ่งปัดลง");
}

QString ServiceSettingsState::summaryText() const
{
    return QStringLiteral("ทรัพยากรสามารถจองได้ระหว่าง ") + WorkingHours::timeText(m_hours.start) + QStringLiteral(" - ")
        + WorkingHours::timeText(m_hours.end) + QStringLiteral("\nความละเอียดเวลา: ")
        + QString::number(m_hours.precision) + QStringLiteral(" นาที\nการปัดเศษ: ") + roundingLabel(m_hours.rounding);
}

QCoro::Task<bool> ServiceSettingsState::load()
{
    // The page may close while the settings load, which destroys this state. The QPointer then
    // turns null, and it is tested before members are used again.
    const QPointer<ServiceSettingsState> alive(this);
    m_loading = true;
    try {
        // A list already in the holder is used as it is, without a request, so reopening the page
        // costs no round trip.
        if (m_settings.isLoaded()) {
            kLog.given(core::mark::check, QStringLiteral("Service Settings: ใช้ settings ที่โหลดไว้แล้ว"));
        } else {
            kLog.given(core::mark::wrench, QStringLiteral("Service Settings: โหลด settings ครั้งแรก"));
            co_await m_settings.loadSettings();
            if (!alive)
                co_return false;
        }
        const std::optional<ShopSettings> record = m_settings.getSettingByName(WorkingHours::kSettingName);
        // The current hours go in as the fallback and a missing record is read as an empty text.
        m_hours = WorkingHours::read(record ? record->variableValue() : QString(), m_hours);
    } catch (const std::exception &e) {
        kLog.given(
            core::mark::warning, QStringLiteral("Error loading service settings: ") + QString::fromUtf8(e.what()));
    }
    if (!alive)
        co_return false;
    // Also reached after a caught exception, so the page leaves its loading state either way. True
    // therefore means that this state still exists, not that the setting could be read.
    m_loading = false;
    co_return true;
}

QCoro::Task<ServiceSettingsState::Saved> ServiceSettingsState::save()
{
    // The text and the range are both taken before the request. An edit made while it runs changes
    // neither what is sent nor what the success message names.
    const QString text = m_hours.settingText();
    const QString range
        = WorkingHours::timeText(m_hours.start) + QStringLiteral(" - ") + WorkingHours::timeText(m_hours.end);
    // Taken as a local pointer because reading m_settings after the co_await would go through
    // this, which may be gone by then.
    SettingsProvider *settings = &m_settings; // application-wide: outlives the page and this state
    // Three outcomes: true is saved, false is a refusal whose reason the holder keeps in error(),
    // and an empty optional means the call threw and the reason is in failure.
    std::optional<bool> saved;
    QString failure;
    try {
        saved = co_await settings->updateSetting(WorkingHours::kSettingName, text);
    } catch (const std::exception &) {
        failure = describeFailure(std::current_exception());
    }
    const QString errorWord = TranslationExtension::tr(QStringLiteral("error"));
    if (saved && *saved)
        co_return Saved { true, QStringLiteral("บันทึกเวลาทำการสำเร็จ: ") + range };
    if (saved)
        co_return Saved { false, errorWord + QStringLiteral(": ") + settings->error().value_or(QString()) };
    co_return Saved { false, errorWord + QStringLiteral(": ") + failure };
}
