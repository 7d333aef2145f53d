/*
 * Shows a single centred label and nothing else; the scope is taken but not used, so the page
 * neither reads nor changes data.
 */
#include "screens/database_management_screen.h"

#include "core/app_scope.h"

#include <QLabel>
#include <QVBoxLayout>

DatabaseManagementScreen::DatabaseManagementScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(scope);
    setObjectName(QStringLiteral("DatabaseManagementScreen"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("จัดการข้อมูล"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
