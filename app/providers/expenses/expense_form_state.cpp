/*
 * Holds the input of the expense form, checks it and sends it as a new expense or as a change to
 * an existing one. The constructor fills the fields from the expense being edited, and the setters
 * then change them. checks() lists what blocks a save, and save() freezes the fields into
 * m_sentInput before handing them to the provider. While isLocked() holds, save() skips the checks
 * and sends that frozen input again instead of the current fields.
 */
#include "providers/expenses/expense_form_state.h"

#include "core/clock.h"
#include "providers/expenses/expense_provider.h"
#include "providers/settings/payment_method_provider.h"
#include "providers/shared/kept_write_text.h"
#include "services/api/api_exceptions.h"
#include "utils/number_format.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>

ExpenseFormState::ExpenseFormState(
    ExpenseProvider &expenses, PaymentMethodProvider &methods, std::optional<Expense> expense, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_expenses(&expenses)
    , m_methods(&methods)
    , m_expense(std::move(expense))
    , m_date(core::Clock::now().date())
{
    if (m_expense) {
        m_category = m_expense->category;
        m_description = m_expense->description;
        m_amount = numfmt::formatShortest(m_expense->amount);
        m_date = m_expense->expenseDay();
        m_methodId = m_expense->paymentMethodId;
        m_notes = m_expense->notes.value_or(QString());
    }
    // The payment choices are read from the provider on demand, so its changes must reach this
    // form's listeners too.
    connect(&methods, &PaymentMethodProvider::changed, this, &ExpenseFormState::notifyListeners);
}

QString ExpenseFormState::title() const
{
    return isEdit() ? QStringLiteral("แก้ไขรายจ่าย") : QStringLiteral("เพิ่มรายจ่าย");
}

QString ExpenseFormState::saveLabel() const
{
    return isEdit() ? QStringLiteral("อัพเดท") : QStringLiteral("บันทึก");
}

QString ExpenseFormState::successText() const
{
    return isEdit() ? QStringLiteral("อัพเดทรายจ่ายสำเร็จ") : QStringLiteral("บันทึกรายจ่ายสำเร็จ");
}

// A newly picked picture takes precedence over the uploaded one; for a new expense this is false.
bool ExpenseFormState::keepsUploadedReceipt() const
{
    return !m_receipt && m_expense && m_expense->receiptUrl;
}

QList<ExpenseFormState::Choice> ExpenseFormState::categoryChoices() const
{
    QList<Choice> choices;
    for (const QString &key : ExpenseCategory::keys())
        choices.append({ key, ExpenseCategory::getName(key) });
    // An edited expense may carry a category outside the known keys; it gets an entry of its own
    // so that the current selection is in the list.
    if (!ExpenseCategory::keys().contains(m_category) && !m_category.isEmpty())
        choices.append({ m_category, m_expense ? m_expense->categoryDisplayName() : m_category });
    return choices;
}

ExpenseFormState::PaymentFace ExpenseFormState::paymentFace() const
{
    // Loading wins over any choices already there. After it, an edited expense gives choices even
    // with no active methods, because paymentChoices() adds its own method.
    if (m_methods && m_methods->isLoading())
        return PaymentFace::loading;
    return paymentChoices().isEmpty() ? PaymentFace::none : PaymentFace::choices;
}

QList<ExpenseFormState::Choice> ExpenseFormState::paymentChoices() const
{
    QList<Choice> choices;
    bool ownListed = false;
    if (m_methods) {
        for (const PaymentMethod &method : m_methods->activePaymentMethods()) {
            choices.append({ QString::number(method.id), method.name });
            ownListed = ownListed || (m_expense && method.id == m_expense->paymentMethodId);
        }
    }
    // The expense's method may no longer be active. It is still offered, under its stored name or,
    // without one, its id as text, so that an edit can keep it.
    if (m_expense && !ownListed)
        choices.append({ QString::number(m_expense->paymentMethodId),
            m_expense->paymentMethodName.value_or(QString::number(m_expense->paymentMethodId)) });
    return choices;
}

void ExpenseFormState::setCategory(const QString &key)
{
    m_category = key;
    notifyListeners();
}

// Listeners are not notified here, nor by the amount and notes setters.
void ExpenseFormState::setDescription(const QString &text)
{
    m_description = text;
}

// Returns the text that was kept, so the caller can put it back in the field when characters were
// cut.
QString ExpenseFormState::setAmountText(const QString &text)
{
    m_amount = filterAmount(text);
    return m_amount;
}

void ExpenseFormState::setDate(QDate day)
{
    if (!day.isValid())
        return;
    m_date = day;
    notifyListeners();
}

void ExpenseFormState::setPaymentMethodId(std::optional<qint64> id)
{
    m_methodId = id;
    notifyListeners();
}

void ExpenseFormState::setNotes(const QString &text)
{
    m_notes = text;
}

void ExpenseFormState::setReceipt(std::optional<PickedFile> picture)
{
    m_receipt = picture ? std::optional<PickedFile>(fitReceipt(std::move(*picture))) : std::nullopt;
    notifyListeners();
}

// Keeps the longest allowed beginning: "12.345" becomes "12.34" and "12a" becomes "12". Text that
// does not start with a digit, such as ".5" or "-5", becomes empty.
QString ExpenseFormState::filterAmount(const QString &text)
{
    static const QRegularExpression allowed(QStringLiteral("^\\d+\\.?\\d{0,2}"));
    const QRegularExpressionMatch match = allowed.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

// Shrinks a picture whose width or height exceeds kReceiptEdge, keeping its proportions: one twice
// the edge wide and one edge high ends up one edge wide and half an edge high. Missing bytes, data
// that is not a readable image and pictures within the limit come back unchanged.
PickedFile ExpenseFormState::fitReceipt(PickedFile picture)
{
    if (!picture.bytes)
        return picture;
    QImage image;
    if (!image.loadFromData(*picture.bytes) || (image.width() <= kReceiptEdge && image.height() <= kReceiptEdge))
        return picture;
    const QImage scaled = image.scaled(kReceiptEdge, kReceiptEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const bool png = picture.name.toLower().endsWith(u".png");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The original bytes are replaced only when encoding succeeds.
    if (scaled.save(&buffer, png ? "PNG" : "JPEG", kReceiptQuality))
        picture.bytes = bytes;
    return picture;
}

// Failures are appended in a fixed order, category first, and save() reports only the first one.
QList<ExpenseFormState::Check> ExpenseFormState::checks() const
{
    QList<Check> failing;
    if (m_category.isEmpty())
        failing.append({ Field::category, QStringLiteral("กรุณาเลือกหมวดหมู่") });
    if (m_description.trimmed().isEmpty())
        failing.append({ Field::description, QStringLiteral("กรุณากรอกรายละเอียด") });
    const QString amount = m_amount.trimmed();
    bool number = false;
    // The C locale reads the point as the decimal sign whatever the system's language, matching
    // what filterAmount() lets through.
    const double value = QLocale::c().toDouble(amount, &number);
    if (amount.isEmpty())
        failing.append({ Field::amount, QStringLiteral("กรุณากรอกจำนวนเงิน") });
    else if (!number || numfmt::toSatang(value) <= 0)
        failing.append({ Field::amount, QStringLiteral("จำนวนเงินต้องมากกว่า 0") });
    // A missing method counts here only when there is something to choose from; while the list
    // loads or is empty, save() answers with noPaymentMethod instead.
    if (!m_methodId && paymentFace() == PaymentFace::choices)
        failing.append({ Field::paymentMethod, QStringLiteral("กรุณาเลือกวิธีการชำระเงิน") });
    return failing;
}

QCoro::Task<void> ExpenseFormState::loadPaymentMethods()
{
    QPointer<ExpenseFormState> alive(this);
    QPointer<PaymentMethodProvider> methods = m_methods;
    if (!methods)
        co_return;
    co_await methods->fetchActivePaymentMethods();
    if (!alive || !methods)
        co_return;
    const QList<PaymentMethod> active = methods->activePaymentMethods();
    // Preselects the first active method only if none is set, so an edited expense or a choice
    // made during the fetch keeps its method.
    if (!m_methodId && !active.isEmpty())
        m_methodId = active.first().id;
    notifyListeners();
}

QCoro::Task<ExpenseFormState::SaveOutcome> ExpenseFormState::save()
{
    using Kind = SaveEnding;
    // A second call during a running save ends here with no message, so the same form is not sent
    // twice at once.
    if (m_saving)
        co_return SaveOutcome { Kind::invalid, {} };
    const QList<Check> failing = checks();
    if (!isLocked() && !failing.isEmpty())
        co_return SaveOutcome { Kind::invalid, failing.first().message };
    if (!isLocked() && !m_methodId)
        co_return SaveOutcome { Kind::noPaymentMethod, QStringLiteral("กรุณาเลือกวิธีการชำระเงิน") };
    QPointer<ExpenseFormState> alive(this);
    QPointer<ExpenseProvider> expenses = m_expenses;
    if (!expenses)
        co_return SaveOutcome { Kind::failed, {} };
    const QString notes = m_notes.trimmed();
    // Builds what will be sent from trimmed text, with blank notes sent as none and the amount
    // rounded to two decimals. When locked, the input and body of the earlier save stay as they
    // were.
    if (!isLocked()) {
        m_sentInput = ExpenseInput { m_category, m_description.trimmed(), m_date,
            notes.isEmpty() ? std::nullopt : std::optional<QString>(notes), *m_methodId,
            numfmt::roundTo(QLocale::c().toDouble(m_amount.trimmed()), 2) };
        m_sentBody.reset();
        // Only a new expense needs the prepared body; an edit hands its picture to
        // updateExpenseWithReceipt(). A picture that cannot be read ends the save before m_saving
        // is set.
        if (!m_expense && m_receipt) {
            try {
                m_sentBody = ExpenseService::receiptBody(*m_sentInput, *m_receipt);
            } catch (const AppError &unreadable) {
                co_return SaveOutcome { Kind::failed, QStringLiteral("เกิดข้อผิดพลาด: ") + unreadable.message() };
            }
        }
    }
    m_saving = true;
    notifyListeners();
    // This copy belongs to the coroutine, so it outlasts the form if that is destroyed while the
    // request runs.
    const ExpenseInput input = *m_sentInput;
    bool saved = false;
    if (!m_expense) {
        saved = co_await expenses->createKeptExpense(input, m_sentBody);
        // Notes whether a failed creation was left open. Both objects are tested because either
        // may have gone during the wait.
        if (alive && expenses)
            m_sentUnclear = !saved && keptwrite::leftOpen(expenses->lastFailure());
    } else if (m_receipt) {
        saved = co_await expenses->updateExpenseWithReceipt(m_expense->id, input, *m_receipt);
    } else {
        saved = co_await expenses->updateExpense(m_expense->id, input);
    }
    const QString error = expenses ? expenses->error().value_or(QString()) : QString();
    // Without the form no member may be touched, so the outcome carries just the result, without a
    // message.
    if (!alive)
        co_return SaveOutcome { saved ? Kind::saved : Kind::failed, {} };
    m_saving = false;
    notifyListeners();
    if (saved)
        co_return SaveOutcome { Kind::saved, successText() };
    // A failed creation gets its message from the failure itself and the text of the kept write,
    // if there is one. Failed edits fall through to the provider's error text.
    if (!m_expense && expenses && expenses->lastFailure()) {
        const std::optional<PendingWrite> kept = ExpenseProvider::keptExpense();
        co_return SaveOutcome { Kind::failed,
            keptwrite::failureText(expenses->lastFailure(), kept ? kept->awaitingText() : QString()) };
    }
    co_return SaveOutcome { Kind::failed, QStringLiteral("เกิดข้อผิดพลาด: ") + error };
}
