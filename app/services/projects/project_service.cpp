/*
 * Runs each project operation as one coroutine of the same shape: log the start, send the request,
 * check and unwrap the answer's envelope, and return typed records. Building of paths and parsing
 * of answers sit in static helpers that make no request, so the operations differ mainly in verb,
 * path and log text. In each operation the catch block calls rethrowIfOwnerGone, then handleError,
 * and rethrows, so callers must be ready for exceptions.
 */
#include "services/projects/project_service.h"

#include "core/json_reader.h"
#include "services/api/answer_shape.h"
#include "services/requisitions/requisition_service.h"

namespace {

// Treats an empty text like a missing one, so a cleared filter field does not reach the server as
// a blank parameter.
void addWhenGiven(ApiQuery &query, const QString &key, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        query.append({ key, *value });
}

} // namespace

ProjectService::ProjectService()
    : BaseApiService(QStringLiteral("ProjectService"))
{
}

// The base of every path that names a project; the requisition lists append their own part to it.
QString ProjectService::projectPath(qint64 id)
{
    return QStringLiteral("/projects/") + segment(QString::number(id));
}

// Shared by the read, create and update operations, so all three accept the same two answer
// shapes.
Project ProjectService::singleRecord(const ApiResponse &answer, const QString &path)
{
    const QJsonValue data = AnswerShape::accepted(answer, path).value(u"data");
    QJsonValue record = data;
    // {"data":{"project":{"id":7}}} yields the inner object, while {"data":{"id":7}} is taken as
    // it stands. The test is for presence: a "project" that is null does not fall back to "data"
    // but fails below.
    if (data.isObject() && data.toObject().contains(u"project"))
        record = data.toObject().value(u"project");
    if (!record.isObject())
        throw core::JsonError(QStringLiteral("JSON field \"data\": the project is not an object"));
    return Project::fromJson(record.toObject());
}

// Parses a list answer into records with their paging data. It either returns the complete page or
// throws.
PaginationResponse<Project> ProjectService::projectPage(const ApiResponse &answer, const QString &path)
{
    const core::JsonReader reader(AnswerShape::dataObject(answer, path), QStringLiteral("Projects"));
    // A missing list gives an empty page, whereas the pagination on the next line has to be there.
    const QJsonArray items = reader.maybeArray(QStringLiteral("projects")).value_or(QJsonArray());
    const Pagination pagination = Pagination::fromJson(reader.requireObject(QStringLiteral("pagination")));
    QList<Project> projects;
    for (const QJsonValue &item : items) {
        // One bad entry rejects the whole page; skipping it would make the list disagree with the
        // server's paging numbers.
        if (!item.isObject())
            throw core::JsonError(QStringLiteral("JSON field \"projects\": an entry is not an object"));
        projects.append(Project::fromJson(item.toObject()));
    }
    return PaginationResponse<Project>(std::move(projects), pagination);
}

// The filters come by value so that they stay valid in the coroutine while the request is under
// way.
QCoro::Task<PaginationResponse<Project>> ProjectService::getProjects(
    int page, int perPage, ProjectFilters filters) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการโครงการ"),
            QString(QStringLiteral("page: ") + QString::number(page) + QStringLiteral(", per_page: ")
                + QString::number(perPage)));
        // The two paging parameters are always sent. The filters are appended after them in a
        // fixed order, each only when it holds text.
        ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), perPage } };
        addWhenGiven(query, QStringLiteral("start_date_from"), filters.startDateFrom);
        addWhenGiven(query, QStringLiteral("start_date_to"), filters.startDateTo);
        addWhenGiven(query, QStringLiteral("end_date_from"), filters.endDateFrom);
        addWhenGiven(query, QStringLiteral("end_date_to"), filters.endDateTo);
        addWhenGiven(query, QStringLiteral("search"), filters.search);
        const QString path = QStringLiteral("/projects");
        const ApiResponse answer = co_await get(path, query);
        const QJsonObject data = AnswerShape::dataObject(answer, path);
        // Read leniently because it only feeds the log line: a missing or non-numeric total logs
        // as blank. projectPage is what insists on the pagination.
        const QJsonValue total = data.value(u"pagination").toObject().value(u"total");
        logSuccess(QStringLiteral("ดึงรายการโครงการสำเร็จ"),
            QString(QStringLiteral("total: ") + (total.isDouble() ? QString::number(total.toInteger()) : QString())));
        co_return projectPage(answer, path);
    } catch (...) {
        // Comes before handleError so that an exception it throws leaves at once, without the
        // error handling. Otherwise handleError gets the failure together with the operation's
        // name, and the bare throw passes the same exception on. The other operations keep this
        // order too.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการโครงการ"));
        throw;
    }
}

QCoro::Task<Project> ProjectService::getProjectById(qint64 id) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายละเอียดโครงการ"), QString(QStringLiteral("id: ") + QString::number(id)));
        const QString path = projectPath(id);
        // The path stays in a local because it is needed again after the wait, when the answer is
        // checked.
        const ApiResponse answer = co_await get(path);
        logSuccess(QStringLiteral("ดึงรายละเอียดโครงการสำเร็จ"));
        co_return singleRecord(answer, path);
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายละเอียดโครงการ"));
        throw;
    }
}

// Sends the project's JSON form and returns the record parsed from the reply, not the argument, so
// callers should go on with the returned one.
QCoro::Task<Project> ProjectService::createProject(Project project) const
{
    try {
        logOperation(QStringLiteral("กำลังสร้างโครงการใหม่"), QString(QStringLiteral("name: ") + project.name));
        const QString path = QStringLiteral("/projects");
        const ApiResponse answer = co_await post(path, project.toJson());
        logSuccess(QStringLiteral("สร้างโครงการสำเร็จ"));
        co_return singleRecord(answer, path);
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("สร้างโครงการ"));
        throw;
    }
}

// The id in the path comes from the parameter, not from the project passed along. As with
// creation, the result is what the server answered.
QCoro::Task<Project> ProjectService::updateProject(qint64 id, Project project) const
{
    try {
        logOperation(QStringLiteral("กำลังแก้ไขโครงการ"),
            QString(QStringLiteral("id: ") + QString::number(id) + QStringLiteral(", name: ") + project.name));
        const QString path = projectPath(id);
        const ApiResponse answer = co_await put(path, project.toJson());
        logSuccess(QStringLiteral("แก้ไขโครงการสำเร็จ"));
        co_return singleRecord(answer, path);
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("แก้ไขโครงการ"));
        throw;
    }
}

QCoro::Task<void> ProjectService::deleteProject(qint64 id) const
{
    try {
        logOperation(QStringLiteral("กำลังลบโครงการ"), QString(QStringLiteral("id: ") + QString::number(id)));
        const QString path = projectPath(id);
        // Called for its check alone; the value it returns is not needed, as a removal has no
        // record to hand back.
        AnswerShape::accepted(co_await del(path), path);
        logSuccess(QStringLiteral("ลบโครงการสำเร็จ"));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ลบโครงการ"));
        throw;
    }
}

// Lists a project's requisitions, narrowed by status and type if wanted. The whole list comes back
// in one answer, without paging.
QCoro::Task<QList<Requisition>> ProjectService::getProjectRequisitions(
    qint64 projectId, std::optional<QString> status, std::optional<qint64> type) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการเบิกของโครงการ"),
            QString(QStringLiteral("project_id: ") + QString::number(projectId)));
        ApiQuery query;
        addWhenGiven(query, QStringLiteral("status"), status);
        // Only a missing type is left out. A type of 0 is a value like any other and is sent,
        // unlike an empty status.
        if (type)
            query.append({ QStringLiteral("type"), *type });
        const QString path = projectPath(projectId) + QStringLiteral("/requisitions");
        const ApiResponse answer = co_await get(path, query);
        // Uses the list reader of RequisitionService, so requisitions are parsed here by the same
        // code as there. It runs before the success line, which needs the count.
        const QList<Requisition> found = RequisitionService::listOf<Requisition>(
            AnswerShape::dataObject(answer, path), QStringLiteral("requisitions"), &Requisition::fromJson);
        logSuccess(QStringLiteral("ดึงรายการเบิกของโครงการสำเร็จ"),
            QString(QStringLiteral("total: ") + QString::number(found.size())));
        co_return found;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการเบิกของโครงการ"));
        throw;
    }
}

// Works like getProjectRequisitions but takes no filters and reads the list from
// "requisition_items".
QCoro::Task<QList<RequisitionItem>> ProjectService::getProjectRequisitionItems(qint64 projectId) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการสินค้าที่เบิกของโครงการ"),
            QString(QStringLiteral("project_id: ") + QString::number(projectId)));
        const QString path = projectPath(projectId) + QStringLiteral("/requisition-items");
        const ApiResponse answer = co_await get(path);
        const QList<RequisitionItem> found = RequisitionService::listOf<RequisitionItem>(
            AnswerShape::dataObject(answer, path), QStringLiteral("requisition_items"), &RequisitionItem::fromJson);
        logSuccess(QStringLiteral("ดึงรายการสินค้าที่เบิกของโครงการสำเร็จ"),
            QString(QStringLiteral("total: ") + QString::number(found.size())));
        co_return found;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการสินค้าที่เบิกของโครงการ"));
        throw;
    }
}
