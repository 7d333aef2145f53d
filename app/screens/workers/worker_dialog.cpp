/*
 * Builds one dialog for both adding and editing a worker, and the presence of a worker decides
 * which. Only editing creates the switch and its text, so their pointers stay null when adding,
 * and code that reads them must allow for that. The save button runs both field rules and accepts
 * the dialog when they pass; answer then reads the values from the widgets.
 */
#include "screens/workers/worker_dialog.h"

#include "theme/app_theme.h"
#include "widgets/form_field.h"
#include "widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString workerActiveText(bool active)
{
    return active ? QStringLiteral("✅ ใช้งานอยู่") : QStringLiteral("❌ ปิดใช้งาน");
}

// Makes a rule that returns the message for an empty value and no value when the field passes. The
// message is captured by copy, because the rule outlives this call. Nothing is trimmed, so a
// single space passes.
FormField::Rule requiredWorkerField(QString message)
{
    return [message](const QString &value) -> std::optional<QString> {
        if (value.isEmpty())
            return message;
        return std::nullopt;
    };
}

} // namespace

WorkerDialog::WorkerDialog(std::optional<Worker> worker, QWidget *parent)
    : core::AnswerDialog(parent)
{
    // Fixed at construction: the object name and the title follow from it, so a dialog cannot
    // change from adding to editing later.
    const bool editing = worker.has_value();
    setObjectName(editing ? QStringLiteral("workerEditDialog") : QStringLiteral("workerAddDialog"));
    const QString title = editing ? QStringLiteral("แก้ไข Worker") : QStringLiteral("เพิ่ม Worker");
    setWindowTitle(title);
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    AppTheme::setVariant(heading, QStringLiteral("title"));
    layout->addWidget(heading);

    m_name = new FormField(FormField::Kind::Text, QStringLiteral("ชื่อ *"), this);
    m_name->setObjectName(QStringLiteral("workerNameField"));
    m_name->setIcon(QStringLiteral("person"));
    m_name->setRule(requiredWorkerField(QStringLiteral("กรุณาใส่ชื่อ")));
    layout->addWidget(m_name);
    m_phone = new FormField(FormField::Kind::Text, QStringLiteral("เบอร์โทร *"), this);
    m_phone->setObjectName(QStringLiteral("workerPhoneField"));
    m_phone->setIcon(QStringLiteral("phone"));
    m_phone->setRule(requiredWorkerField(QStringLiteral("กรุณาใส่เบอร์โทร")));
    // Only a hint for on-screen keyboards. The rule above tests for emptiness alone, so the format
    // of a number is not checked here.
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    layout->addWidget(m_phone);

    if (worker) {
        m_name->setText(worker->name);
        m_phone->setText(worker->phone);
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        auto *label = new QLabel(QStringLiteral("สถานะการใช้งาน"), this);
        label->setTextFormat(Qt::PlainText);
        AppTheme::setVariant(label, QStringLiteral("strong"));
        texts->addWidget(label);
        m_activeText = new QLabel(this);
        m_activeText->setObjectName(QStringLiteral("workerActiveText"));
        m_activeText->setTextFormat(Qt::PlainText);
        AppTheme::setVariant(m_activeText, QStringLiteral("muted"));
        texts->addWidget(m_activeText);
        row->addLayout(texts, 1);
        m_active = new ToggleSwitch(this);
        m_active->setObjectName(QStringLiteral("workerActiveSwitch"));
        // Set before the signal is connected, so this first value does not reach showActive; the
        // call at the end of the block writes the initial text.
        m_active->setChecked(worker->isActive);
        connect(m_active, &ToggleSwitch::toggled, this, &WorkerDialog::showActive);
        row->addWidget(m_active);
        layout->addLayout(row);
        showActive();
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("ยกเลิก"), this);
    cancel->setObjectName(QStringLiteral("workerDialogCancel"));
    AppTheme::setVariant(cancel, QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_save = new QPushButton(QStringLiteral("บันทึก"), this);
    m_save->setObjectName(QStringLiteral("workerDialogSave"));
    // Makes Enter in a field press this button, so the keyboard takes the same way through the
    // checks.
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &WorkerDialog::save);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
}

// Needs both the switch and its label, so it may run only in a dialog that edits.
void WorkerDialog::showActive()
{
    m_activeText->setText(workerActiveText(m_active->isChecked()));
}

void WorkerDialog::save()
{
    // Both checks run before the results are combined. Written as one condition, a failing name
    // would skip the phone's check, and the user would learn of the second empty field only on the
    // next try.
    const bool nameOk = m_name->validate();
    const bool phoneOk = m_phone->validate();
    if (nameOk && phoneOk)
        accept();
}

std::optional<WorkerDialog::Answer> WorkerDialog::answer() const
{
    // Without a switch the worker counts as active, which is the case when adding. The texts are
    // handed over exactly as the fields return them.
    return Values { m_name->value(), m_phone->value(), m_active ? m_active->isChecked() : true };
}
