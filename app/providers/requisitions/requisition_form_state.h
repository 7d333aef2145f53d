#pragma once
// What the requisition form decides: create or edit mode, the type, project, worker and stock
// location chosen, the date and time, the rows (a product with its quantity, counted in the
// packaging unit when one is chosen), the edit-mode load and the save through the
// application-wide RequisitionProvider with the message it ends with. In edit mode the
// requisition's own project, worker and location stay chosen (by their ids and names) when the
// pickers' first pages lack them, and a failed load stops every save, so a draft is never
// replaced by an empty form. Owned by its screen.
#include "core/change_notifier.h"
#include "models/products/product.h"
#include "models/projects/project.h"
#include "models/requisitions/requisition.h"
#include "models/stock/stock_location.h"
#include "models/workers/worker.h"
#include "providers/shared/action_key.h"
#include "providers/shared/outcome.h"
#include "services/requisitions/requisition_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <optional>

class ProductProvider;
class ProjectProvider;
class RequisitionProvider;
class StockLocationProvider;
class WorkerProvider;

// One row of the form.
struct RequisitionRow
{
    qint64 productId = 0;
    QString productName;
    double quantity = 0; // in the packaging unit when one is set, else in pieces
    std::optional<QString> packagingName;
    std::optional<double> perPackage; // base units in one package of that unit

    // quantity times the units per package when that is above 0, else the quantity.
    double baseQuantity() const { return perPackage && *perPackage > 0 ? quantity * *perPackage : quantity; }
    // The item object a save sends.
    QJsonObject toItem(const QString &createdText) const;
    bool operator==(const RequisitionRow &) const = default;
};

namespace requisitionrows {

// The leading part of a typed quantity that is digits, optionally a point and at most three
// digits after it ("12.3456" -> "12.345", "a1" -> "").
QString keptQuantityText(const QString &typed);
// The quantity of a field: a number above 0, else none.
std::optional<double> quantityOf(const QString &text);
// A packaging unit a row editor offers: the product's units, and the row's own unit first when
// the product no longer has it (so a count of packages stays one).
struct Unit
{
    QString name;
    double perPackage = 0;
    bool operator==(const Unit &) const = default;
};
QList<Unit> unitsFor(const QList<Unit> &productUnits, const std::optional<RequisitionRow> &row);
// The product's units from the device copy (none when it cannot be read), then unitsFor.
QList<Unit> unitsOfProduct(qint64 productId, const std::optional<RequisitionRow> &row);

} // namespace requisitionrows

class RequisitionFormState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionFormState)

public:
    struct Holders
    {
        ProjectProvider &projects;
        WorkerProvider &workers;
        StockLocationProvider &locations;
        ProductProvider &products;
        RequisitionProvider &requisitions;
    };

    RequisitionFormState(Holders holders, std::optional<Requisition> requisition, QObject *parent = nullptr);

    bool isEdit() const { return m_edited.has_value(); }
    bool isBusy() const { return m_busy; }
    // The edit-mode load failed: the form shows what it has but does not save.
    bool loadFailed() const { return m_loadFailed; }
    qint64 type() const { return m_type; }
    const std::optional<Project> &project() const { return m_project; }
    const std::optional<Worker> &worker() const { return m_worker; }
    const std::optional<StockLocation> &location() const { return m_location; }
    const QDateTime &created() const { return m_created; }
    const QString &description() const { return m_description; }
    const QList<RequisitionRow> &rows() const { return m_rows; }
    // The choices of the pickers, as the holders hold them now.
    QList<Project> projectChoices() const;
    QList<Worker> workerChoices() const;
    QList<StockLocation> locationChoices() const;
    QList<Product> productChoices() const;

    void setType(qint64 type);
    void setProject(Project project);
    void setWorker(Worker worker);
    void setLocation(StockLocation location);
    void setCreated(QDateTime created);
    void addRow(RequisitionRow row);
    void replaceRow(qsizetype index, RequisitionRow row);
    void removeRow(qsizetype index);

    // The four loads together, then (in edit mode) the requisition; the snack bar's text when
    // the edit-mode load failed.
    QCoro::Task<std::optional<QString>> start();
    // The created date-time as it is sent: local "yyyy-MM-ddTHH:mm:ss.zzz", a UTC one with "Z".
    QString createdText() const;
    QCoro::Task<Outcome> save(QString description);
    // A new requisition whose save ended without a definite answer: the next save sends what was
    // sent then, under the same key, whatever the form says.
    bool isLocked() const { return m_createKey.isUnclear() && m_sentInput.has_value(); }

private:
    QCoro::Task<std::optional<QString>> loadEdited();
    QCoro::Task<Outcome> sendCreate(RequisitionInput input);
    Outcome failedSave(const std::optional<QString> &raised);

    QPointer<ProjectProvider> m_projects;
    QPointer<WorkerProvider> m_workers;
    QPointer<StockLocationProvider> m_locations;
    QPointer<ProductProvider> m_products;
    QPointer<RequisitionProvider> m_requisitions;
    std::optional<Requisition> m_edited;
    qint64 m_type = 1;
    std::optional<Project> m_project;
    std::optional<Worker> m_worker;
    std::optional<StockLocation> m_location;
    QDateTime m_created;
    QString m_description;
    QList<RequisitionRow> m_rows;
    bool m_busy = false;
    bool m_loadFailed = false;
    ActionKey m_createKey;
    std::optional<RequisitionInput> m_sentInput;
};
