/*
 * Offers three combo boxes that start at the given filters, and turns the choices back into a
 * filter set. Choices carry their value as item data while the first entry carries none, and that
 * absence is how answer() recognises an unset filter. The captions are for display and are not
 * read back.
 */
#include "screens/requisitions/requisition_filter_dialog.h"

#include "core/ui/dialog_frame.h"
#include "widgets/detail_kit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RequisitionFilterDialog::RequisitionFilterDialog(const Answer &filters, const QList<Project> &projects, QWidget *parent)
    : core::AnswerDialog(parent)
{
    setObjectName(QStringLiteral("requisitionFilterDialog"));
    setModal(true);
    setMinimumWidth(420);
    core::DialogFrame frame(this, QStringLiteral("กรองข้อมูล"));
    QVBoxLayout *column = frame.column();
    // The entry for no filter is added first and without data, so it is index 0, where a new box
    // starts.
    const auto box = [this, column](const QString &label, const QString &name) {
        column->addWidget(detailkit::line(label, QStringLiteral("fieldLabel"), this));
        auto *combo = new QComboBox(this);
        combo->setObjectName(name);
        combo->addItem(QStringLiteral("ทั้งหมด"));
        column->addWidget(combo);
        return combo;
    };
    m_status = box(QStringLiteral("สถานะ"), QStringLiteral("requisitionFilterStatus"));
    m_status->addItem(QStringLiteral("ร่าง"), QStringLiteral("draft"));
    m_status->addItem(QStringLiteral("อนุมัติแล้ว"), QStringLiteral("approved"));
    m_status->addItem(QStringLiteral("คืนแล้ว"), QStringLiteral("returned"));
    // findData() gives -1 for a value the box does not hold, and max turns that into 0, the unset
    // entry. A project missing from the list given ends there too.
    if (filters.status)
        m_status->setCurrentIndex(std::max(0, m_status->findData(*filters.status)));
    m_type = box(QStringLiteral("ประเภท"), QStringLiteral("requisitionFilterType"));
    // Stored as 64-bit integers, matching the toLongLong() in answer().
    m_type->addItem(QStringLiteral("ไม่ต้องคืน"), qint64(1));
    m_type->addItem(QStringLiteral("ต้องคืน"), qint64(2));
    if (filters.type)
        m_type->setCurrentIndex(std::max(0, m_type->findData(*filters.type)));
    m_project = box(QStringLiteral("โครงการ"), QStringLiteral("requisitionFilterProject"));
    for (const Project &project : projects)
        m_project->addItem(project.name, project.id);
    if (filters.projectId)
        m_project->setCurrentIndex(std::max(0, m_project->findData(*filters.projectId)));
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("requisitionFilterCancel"));
    QPushButton *apply = frame.addAction(QStringLiteral("ใช้งาน"), QStringLiteral("requisitionFilterApply"));
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
}

// Reads the boxes as they stand when called. With approved chosen and the others at their first
// entry, only status is set; the result itself is never nullopt.
std::optional<RequisitionFilterDialog::Answer> RequisitionFilterDialog::answer() const
{
    Answer chosen;
    if (m_status->currentData().isValid())
        chosen.status = m_status->currentData().toString();
    if (m_type->currentData().isValid())
        chosen.type = m_type->currentData().toLongLong();
    if (m_project->currentData().isValid())
        chosen.projectId = m_project->currentData().toLongLong();
    return chosen;
}
