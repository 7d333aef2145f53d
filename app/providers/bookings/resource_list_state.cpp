/*
 * Turns the type filter and the search text into requests on the list's own ResourceProvider, and
 * boils the provider's loading flag, error and records down to the one face to show. A change of
 * filter or search is stored first and then runs load(), which reads both. The switch and the
 * delete answer with an Outcome, so a failed request reaches the caller as a message and not as an
 * exception.
 */
#include "providers/bookings/resource_list_state.h"

#include "services/api/api_exceptions.h"

ResourceListState::ResourceListState(QObject *parent)
    : core::ChangeNotifier(parent)
{
    // load() does not notify by itself; the provider's changes reach the listeners through this
    // connection.
    connect(&m_resources, &ResourceProvider::changed, this, &ResourceListState::notifyListeners);
}

ResourceListState::Face ResourceListState::face() const
{
    // The order counts: a load in progress hides an earlier error, and an error hides the records
    // still held.
    if (m_resources.isLoading())
        return Face::loading;
    if (m_resources.error())
        return Face::failed;
    return m_resources.resources().isEmpty() ? Face::empty : Face::rows;
}

QCoro::Task<void> ResourceListState::load()
{
    // An empty search text is sent as no search at all.
    std::optional<QString> search;
    if (!m_search.isEmpty())
        search = m_search;
    try {
        co_await m_resources.fetchResources(m_type, search);
    } catch (...) {
        // The holder keeps the failure's text; the list shows it.
    }
}

QCoro::Task<void> ResourceListState::setSearch(QString text)
{
    m_search = std::move(text);
    return load();
}

QCoro::Task<void> ResourceListState::pressType(std::optional<QString> type)
{
    // With "room" chosen, pressing "room" clears the filter and pressing "staff" changes it to
    // "staff".
    m_type = type && type != m_type ? type : std::nullopt;
    notifyListeners();
    return load();
}

QString ResourceListState::deleteQuestion(const Resource &resource)
{
    return QStringLiteral("คุณแน่ใจหรือไม่ที่จะลบ \"") + resource.name + QStringLiteral("\"?");
}

QCoro::Task<Outcome> ResourceListState::toggleActive(Resource resource)
{
    ResourceUpdate update;
    update.isActive = !resource.isActive;
    try {
        co_await m_resources.updateResource(resource.id, update);
    } catch (...) {
        co_return Outcome { false, QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure() };
    }
    // `resource` is the copy from before the switch, so an active one has just been switched off.
    const QString verb = resource.isActive ? QStringLiteral("ปิดใช้งาน ") : QStringLiteral("เปิดใช้งาน ");
    co_return Outcome { true, verb + u'"' + resource.name + QStringLiteral("\" สำเร็จ") };
}

QCoro::Task<Outcome> ResourceListState::deleteResource(Resource resource)
{
    try {
        co_await m_resources.deleteResource(resource.id);
    } catch (...) {
        co_return Outcome { false, QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure() };
    }
    co_return Outcome { true, QStringLiteral("ลบทรัพยากรสำเร็จ") };
}

QString ResourceListState::typeLabel(const QString &type)
{
    if (type == Resource::kStaff)
        return QStringLiteral("พนักงาน");
    if (type == Resource::kRoom)
        return QStringLiteral("ห้อง");
    if (type == Resource::kEquipment)
        return QStringLiteral("อุปกรณ์");
    return type;
}

QString ResourceListState::typeIcon(const QString &type)
{
    if (type == Resource::kStaff)
        return QStringLiteral("person");
    if (type == Resource::kRoom)
        return QStringLiteral("meeting_room");
    if (type == Resource::kEquipment)
        return QStringLiteral("settings");
    return QStringLiteral("help_outline");
}

std::optional<QRgb> ResourceListState::parsedColor(const QString &text)
{
    QString number = text;
    // "#2196f3" turns into "0xff2196f3", which makes a six-digit colour opaque.
    const qsizetype hash = number.indexOf(u'#');
    if (hash >= 0)
        number.replace(hash, 1, QStringLiteral("0xff"));
    bool ok = false;
    // "0xff2196f3" and "4280391411" read as the same value.
    const qint64 value = number.startsWith(u"0x") || number.startsWith(u"0X") ? number.mid(2).toLongLong(&ok, 16)
                                                                              : number.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return QRgb(quint32(quint64(value) & 0xffffffffu));
}
