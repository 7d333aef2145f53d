// Shapes the dialog rule must report (lines marked "caught") and shapes it must let pass. Read by
// scripts/check-dialog-answers --self-test; never compiled.

QCoro::Task<std::optional<QJsonObject>> DebtDialog::ask(QWidget *parent)
{
    QPointer<DebtDialog> dialog = new DebtDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const std::optional<int> code = co_await core::DialogEnd(dialog);
    if (!code || *code != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return dialog->result(); // caught
}

QCoro::Task<void> Form::pickBirthDate()
{
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *calendar = new QCalendarWidget(dialog);
    dialog->open();
    const QPointer<QCalendarWidget> picked(calendar);
    const std::optional<int> code = co_await core::dialogEnd(dialog);
    if (code != QDialog::Accepted || !picked)
        co_return;
    m_date = picked->selectedDate(); // caught
}

QCoro::Task<std::optional<Quotation>> QuotationDialog::open(QWidget *parent)
{
    QPointer<QuotationDialog> dialog = new QuotationDialog(parent);
    dialog->QDialog::open();
    const std::optional<int> code = co_await core::dialogEnd(dialog.data());
    std::optional<Quotation> result = dialog ? dialog->result() : std::nullopt; // caught
    if (dialog)
        dialog->deleteLater();
    co_return result;
}

// Let pass: only the result code is read after the wait, and the dialog deleted.
QCoro::Task<bool> Screen::confirm()
{
    QPointer<QDialog> dialog = new QDialog(this);
    auto *field = new QLineEdit(dialog);
    const std::optional<int> code = co_await core::dialogEnd(dialog);
    if (dialog)
        dialog->deleteLater();
    co_return code == QDialog::Accepted;
}

// Let pass: the answer is read through askDialog while the dialog still exists.
QCoro::Task<void> Form::pickDay()
{
    const std::optional<QDate> day = co_await core::askDialog(new CalendarDialog(m_day, {}, {}, this));
    if (day)
        m_day = *day;
}
