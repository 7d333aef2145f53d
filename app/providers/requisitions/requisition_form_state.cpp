/*
 * Holds the editable fields and rows of a requisition and turns them into a create or an update
 * request. start() fills the picker lists from four shared providers and, in edit mode, goes on to
 * loadEdited(), which copies the stored record into the form. save() checks the form, builds the
 * input and either updates or hands over to sendCreate(), which sends it under a key kept for
 * repeats. Failed requests end in failedSave(), which lowers the busy flag so the user can try
 * again. In edit mode the flag is up from construction, so start() has to finish before a save can
 * go out.
 */
#include "providers/requisitions/requisition_form_state.h"

#include "core/clock.h"
#include "providers/products/product_provider.h"
#include "providers/projects/project_provider.h"
#include "providers/requisitions/requisition_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/workers/worker_provider.h"
#include "services/api/api_exceptions.h"
#include "services/products/packaging_cache_service.h"
#include "utils/date_time.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// A match returns the full record from the list; otherwise stand builds one from the id alone.
// With id 7 and choices 1 to 5 the result is stand(7), while no id gives no choice.
template <typename Record, typename Make>
std::optional<Record> chosenOf(const std::optional<qint64> &id, const QList<Record> &choices, Make stand)
{
    if (!id)
        return std::nullopt;
    for (const Record &record : choices)
        if (record.id == *id)
            return record;
    // Not among the first page the picker offers: the requisition's own choice stays.
    return stand(*id);
}

} // namespace

namespace requisitionrows {

// The pattern is anchored at the start but not at the end, so whatever follows the number is cut
// off: "12,5" gives "12". "5." stays as it is, which lets the decimals be typed next, and ".5"
// gives "" because a digit has to come first.
QString keptQuantityText(const QString &typed)
{
    static const QRegularExpression kept(QStringLiteral("^[0-9]+(\\.[0-9]{0,3})?"));
    const QRegularExpressionMatch match = kept.match(typed);
    return match.hasMatch() ? match.captured(0) : QString();
}

// The C locale reads the point as the decimal sign whatever the system language is. The finite
// check is needed beside the sign check: NaN compares false with <= 0 and infinity is above 0, so
// both would otherwise pass as quantities.
std::optional<double> quantityOf(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

// Units are matched by name alone. If the row says "Box" of 12 and the product now has "Box" of
// 10, the list comes back unchanged, with 10.
QList<Unit> unitsFor(const QList<Unit> &productUnits, const std::optional<RequisitionRow> &row)
{
    QList<Unit> units = productUnits;
    if (!row || !row->packagingName || row->packagingName->isEmpty())
        return units;
    for (const Unit &unit : productUnits)
        if (unit.name == *row->packagingName)
            return units;
    // The row's own unit goes first with the factor saved in the row, or 0 when the row has none.
    units.prepend(Unit { *row->packagingName, row->perPackage.value_or(0) });
    return units;
}

QList<Unit> unitsOfProduct(qint64 productId, const std::optional<RequisitionRow> &row)
{
    QList<Unit> units;
    for (const ProductPackaging &unit : PackagingCacheService().getPackagingsForProduct(productId))
        units.append(Unit { unit.name, unit.quantityPerPackage });
    return unitsFor(units, row);
}

} // namespace requisitionrows

// The quantity goes out as entered, not converted to base units: 3 boxes of 12 are sent as qty 3
// with quantity_per_package 12, not as 36. Unset packaging fields are left out of the object
// instead of being sent as null.
QJsonObject RequisitionRow::toItem(const QString &createdText) const
{
    QJsonObject item { { QStringLiteral("product_id"), productId }, { QStringLiteral("qty"), quantity },
        { QStringLiteral("created_datetime"), createdText } };
    if (packagingName && !packagingName->isEmpty())
        item.insert(QStringLiteral("packaging_name"), *packagingName);
    if (perPackage)
        item.insert(QStringLiteral("quantity_per_package"), *perPackage);
    return item;
}

// m_busy is worked out from m_edited, not from the moved-from parameter, and relies on m_edited
// being declared before it.
RequisitionFormState::RequisitionFormState(Holders holders, std::optional<Requisition> requisition, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_projects(&holders.projects)
    , m_workers(&holders.workers)
    , m_locations(&holders.locations)
    , m_products(&holders.products)
    , m_requisitions(&holders.requisitions)
    , m_edited(std::move(requisition))
    , m_created(core::Clock::now())
    , m_busy(m_edited.has_value())
{
}

// This and the three getters below give an empty list once their provider is destroyed, so a
// picker has nothing to offer but the form can still be drawn.
QList<Project> RequisitionFormState::projectChoices() const
{
    return m_projects ? m_projects->projects() : QList<Project>();
}

QList<Worker> RequisitionFormState::workerChoices() const
{
    return m_workers ? m_workers->workers() : QList<Worker>();
}

QList<StockLocation> RequisitionFormState::locationChoices() const
{
    return m_locations ? m_locations->stockLocations() : QList<StockLocation>();
}

QList<Product> RequisitionFormState::productChoices() const
{
    return m_products ? m_products->products() : QList<Product>();
}

// The setters notify without comparing the old and new value, so setting the same value again
// still tells the listeners.
void RequisitionFormState::setType(qint64 type)
{
    m_type = type;
    notifyListeners();
}

void RequisitionFormState::setProject(Project project)
{
    m_project = std::move(project);
    notifyListeners();
}

void RequisitionFormState::setWorker(Worker worker)
{
    m_worker = std::move(worker);
    notifyListeners();
}

void RequisitionFormState::setLocation(StockLocation location)
{
    m_location = std::move(location);
    notifyListeners();
}

void RequisitionFormState::setCreated(QDateTime created)
{
    m_created = std::move(created);
    notifyListeners();
}

void RequisitionFormState::addRow(RequisitionRow row)
{
    m_rows.append(std::move(row));
    notifyListeners();
}

// An index outside the rows is ignored without a notification: with 3 rows, 0 to 2 are accepted.
// removeRow() keeps the same rule.
void RequisitionFormState::replaceRow(qsizetype index, RequisitionRow row)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index] = std::move(row);
    notifyListeners();
}

void RequisitionFormState::removeRow(qsizetype index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows.removeAt(index);
    notifyListeners();
}

// A date with a fixed offset or a named zone is not Qt::UTC, so it takes the local branch.
QString RequisitionFormState::createdText() const
{
    return m_created.timeSpec() == Qt::UTC ? datetime::toIsoUtc(m_created) : datetime::toIsoLocal(m_created);
}

QCoro::Task<std::optional<QString>> RequisitionFormState::start()
{
    const QPointer<RequisitionFormState> alive(this);
    const QPointer<ProjectProvider> projects = m_projects;
    const QPointer<WorkerProvider> workers = m_workers;
    const QPointer<StockLocationProvider> locations = m_locations;
    const QPointer<ProductProvider> products = m_products;
    if (!projects || !workers || !locations || !products)
        co_return std::nullopt;
    // A QCoro task starts running when it is called, so the four loads overlap; the awaits below
    // just collect their ends in turn. Awaiting each call directly would run them one after
    // another.
    QCoro::Task<void> projectLoad = projects->loadProjects();
    QCoro::Task<void> workerLoad = workers->loadWorkers(1, std::nullopt, true);
    QCoro::Task<void> locationLoad = locations->loadStockLocations();
    QCoro::Task<void> productLoad = products->loadProducts();
    std::optional<QString> failure;
    try {
        // The first load that throws skips the awaits after it, so one message covers the whole
        // group.
        co_await std::move(projectLoad);
        co_await std::move(workerLoad);
        co_await std::move(locationLoad);
        co_await std::move(productLoad);
    } catch (...) {
        failure = QStringLiteral("เกิดข้อผิดพลาดในการโหลดข้อมูล: ") + describeCurrentFailure();
    }
    if (!alive)
        co_return std::nullopt;
    if (failure) {
        // In create mode a failed picker load still leaves the form able to save. In edit mode the
        // stored record has not been read yet, so saving has to stay blocked.
        m_loadFailed = isEdit();
        m_busy = false;
        notifyListeners();
        co_return failure;
    }
    // Create mode never raised the busy flag, so the notification is there just to show the new
    // choices.
    if (!isEdit()) {
        notifyListeners();
        co_return std::nullopt;
    }
    co_return co_await loadEdited();
}

// Reads the stored requisition and copies it into the form. It runs after the picker loads because
// chosenOf() looks in their lists first.
QCoro::Task<std::optional<QString>> RequisitionFormState::loadEdited()
{
    const QPointer<RequisitionFormState> alive(this);
    const QPointer<RequisitionProvider> requisitions = m_requisitions;
    if (!requisitions)
        co_return std::nullopt;
    m_busy = true;
    notifyListeners();
    const qint64 id = m_edited->id;
    std::optional<QString> failure;
    try {
        co_await requisitions->loadRequisitionById(id);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return std::nullopt;
    const std::optional<Requisition> loaded
        = requisitions && !failure ? requisitions->currentRequisition() : std::nullopt;
    // The provider is shared, so its current requisition may belong to another load by now. A
    // different id counts as a failed load; filling the form from it would save one requisition's
    // content under another's id.
    if (!loaded || loaded->id != id) {
        if (!failure)
            failure = requisitions ? requisitions->error().value_or(QString()) : QString();
        m_loadFailed = true;
        m_busy = false;
        notifyListeners();
        co_return QStringLiteral("เกิดข้อผิดพลาดในการโหลดข้อมูล: ") + *failure;
    }
    // The lambdas here refer to loaded and run inside chosenOf(), while it still exists.
    m_project = chosenOf(loaded->projectId, projectChoices(), [&loaded](qint64 projectId) {
        Project own;
        own.id = projectId;
        own.name = loaded->projectName.value_or(QString());
        return own;
    });
    m_worker = chosenOf(loaded->workerId, workerChoices(), [&loaded](qint64 workerId) {
        Worker own;
        own.id = workerId;
        own.name = loaded->workerName.value_or(QString());
        return own;
    });
    m_location = chosenOf(loaded->stockLocationId, locationChoices(), [&loaded](qint64 locationId) {
        StockLocation own;
        own.id = locationId;
        own.name = loaded->stockLocationName.value_or(QString());
        return own;
    });
    m_type = loaded->type;
    m_description = loaded->description.value_or(QString());
    const QDateTime created = datetime::parseIso(loaded->createdDatetime);
    // An unreadable date fails the load. Carrying on would leave the form's construction time in
    // place, and a save would send that as the requisition's date.
    if (!created.isValid()) {
        m_loadFailed = true;
        m_busy = false;
        notifyListeners();
        co_return QStringLiteral("เกิดข้อผิดพลาดในการโหลดข้อมูล: วันที่-เวลาไม่ถูกต้อง");
    }
    m_created = created;
    const QList<Product> products = productChoices();
    m_rows.clear();
    // The provider needs no new null check: loaded came from it, and nothing has suspended since.
    for (const RequisitionItem &item : requisitions->currentItems()) {
        RequisitionRow row;
        row.productId = item.productId;
        // The name in the loaded product list wins over the one stored with the item; "Unknown"
        // remains when neither exists.
        row.productName = item.productName.value_or(QStringLiteral("Unknown"));
        for (const Product &product : products)
            if (product.id == item.productId)
                row.productName = product.name;
        row.quantity = item.qty;
        row.packagingName = item.packagingName;
        row.perPackage = item.quantityPerPackage;
        m_rows.append(row);
    }
    m_busy = false;
    notifyListeners();
    co_return std::nullopt;
}

// The checks run in a fixed order: no rows and a failed load each give a message, while a busy
// form or a missing provider gives an empty outcome. The description comes from the argument, not
// from m_description.
QCoro::Task<Outcome> RequisitionFormState::save(QString description)
{
    const QPointer<RequisitionFormState> alive(this);
    const QPointer<RequisitionProvider> requisitions = m_requisitions;
    if (m_rows.isEmpty())
        co_return Outcome { false, QStringLiteral("กรุณาเพิ่มรายการสินค้าอย่างน้อย 1 รายการ") };
    if (m_loadFailed)
        co_return Outcome { false, QStringLiteral("ไม่สามารถบันทึกได้ เนื่องจากโหลดข้อมูลการเบิกไม่สำเร็จ") };
    if (m_busy || !requisitions)
        co_return Outcome {};
    const bool editing = isEdit();
    m_busy = true;
    notifyListeners();
    // A new requisition whose save ended unclear goes again as it was sent, under its key.
    if (!editing && isLocked()) {
        // sendCreate() gets its own copy, so m_sentInput is still there if this attempt ends
        // unclear as well.
        const Outcome resent = co_await sendCreate(*m_sentInput);
        co_return resent;
    }
    RequisitionInput input;
    input.createdDatetime = createdText();
    // Each item carries the same date text as the requisition itself.
    for (const RequisitionRow &row : m_rows)
        input.items.append(row.toItem(input.createdDatetime));
    const QString trimmed = description.trimmed();
    // A description of spaces alone is sent as none.
    input.description = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    input.projectId = m_project ? std::optional<qint64>(m_project->id) : std::nullopt;
    input.stockLocationId = m_location ? std::optional<qint64>(m_location->id) : std::nullopt;
    input.workerId = m_worker ? std::optional<qint64>(m_worker->id) : std::nullopt;
    input.type = m_type;
    if (!editing) {
        // Kept before the input is moved away, since isLocked() and a resend both depend on it.
        m_sentInput = input;
        const Outcome sent = co_await sendCreate(std::move(input));
        co_return sent;
    }
    const qint64 id = m_edited->id;
    bool saved = false;
    std::optional<QString> raised;
    try {
        saved = co_await requisitions->updateRequisition(id, input);
    } catch (...) {
        raised = QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure();
    }
    if (!alive)
        co_return Outcome {};
    // The busy flag stays up after success, so another save on this form sends nothing.
    if (saved)
        co_return Outcome { true, QStringLiteral("แก้ไขการเบิกสำเร็จ") };
    co_return failedSave(raised);
}

QCoro::Task<Outcome> RequisitionFormState::sendCreate(RequisitionInput input)
{
    const QPointer<RequisitionFormState> alive(this);
    const QPointer<RequisitionProvider> requisitions = m_requisitions;
    const QString key = m_createKey.begin();
    bool saved = false;
    std::optional<QString> raised;
    std::exception_ptr thrown;
    try {
        saved = co_await requisitions->createRequisition(std::move(input), key);
    } catch (...) {
        raised = QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure();
        // The exception is held here because std::current_exception() is null once the handler has
        // ended.
        thrown = std::current_exception();
    }
    if (!alive)
        co_return Outcome {};
    if (saved) {
        m_createKey.succeeded();
        co_return Outcome { true, QStringLiteral("สร้างการเบิกสำเร็จ") };
    }
    // The provider reports a refused create by returning false, so its lastFailure() stands in
    // when nothing was thrown. The key has to learn of the failure before failedSave() notifies,
    // or listeners would read an outdated isLocked().
    m_createKey.failed(thrown ? thrown : requisitions ? requisitions->lastFailure() : std::exception_ptr());
    co_return failedSave(raised);
}

// A message raised in this object comes before the provider's error, and a general text is used
// when there is neither.
Outcome RequisitionFormState::failedSave(const std::optional<QString> &raised)
{
    const QPointer<RequisitionProvider> requisitions = m_requisitions;
    m_busy = false;
    notifyListeners();
    if (raised)
        return Outcome { false, *raised };
    const std::optional<QString> error = requisitions ? requisitions->error() : std::nullopt;
    return Outcome { false, error.value_or(QStringLiteral("เกิดข้อผิดพลาด")) };
}
