#pragma once
// What the expense form decides: the values entered (a copy of the expense when editing), the
// amount's input filter, the checks made when saving, the payment methods offered, the receipt
// picture picked (scaled to at most 1920 x 1920) and the save through the application-wide
// ExpenseProvider with its message. Owned by its screen.
#include "core/change_notifier.h"
#include "models/expenses/expense.h"
#include "models/shared/picked_file.h"
#include "providers/expenses/expense_provider.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class PaymentMethodProvider;

class ExpenseFormState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseFormState)

public:
    // The largest width and height of a receipt picture, and the quality it is written with.
    static constexpr int kReceiptEdge = 1920;
    static constexpr int kReceiptQuality = 85;

    enum class Field { category, description, amount, paymentMethod };
    struct Check
    {
        Field field;
        QString message;
    };
    enum class PaymentFace { loading, none, choices };
    struct Choice
    {
        QString value; // a category key, or a payment method's id as text
        QString label;
    };
    // How a save ended: refused by a check (a field's message, or the orange one for no payment
    // method), saved (green) or failed (red).
    enum class SaveEnding { invalid, noPaymentMethod, saved, failed };
    using SaveOutcome = EndedOutcome<SaveEnding, SaveEnding::saved, SaveEnding::invalid>;

    ExpenseFormState(ExpenseProvider &expenses, PaymentMethodProvider &methods, std::optional<Expense> expense,
        QObject *parent = nullptr);

    bool isEdit() const { return m_expense.has_value(); }
    QString title() const;
    QString saveLabel() const;
    QString successText() const;

    const QString &category() const { return m_category; }
    const QString &description() const { return m_description; }
    const QString &amountText() const { return m_amount; }
    QDate date() const { return m_date; }
    std::optional<qint64> paymentMethodId() const { return m_methodId; }
    const QString &notes() const { return m_notes; }
    const std::optional<PickedFile> &receipt() const { return m_receipt; }
    // Editing an expense that has a receipt and no new picture picked.
    bool keepsUploadedReceipt() const;
    bool isSaving() const { return m_saving; }
    // A new expense whose save ended without a definite answer: the fields no longer count, and the
    // next save sends what was sent then, under the same key.
    bool isLocked() const { return m_sentUnclear; }

    // The seven categories, and the edited expense's own key when it is none of them.
    QList<Choice> categoryChoices() const;
    PaymentFace paymentFace() const;
    // The active payment methods, and the edited expense's own when it is not among them.
    QList<Choice> paymentChoices() const;

    void setCategory(const QString &key);
    void setDescription(const QString &text);
    // Keeps what the filter lets through and answers it.
    QString setAmountText(const QString &text);
    void setDate(QDate day);
    void setPaymentMethodId(std::optional<qint64> id);
    void setNotes(const QString &text);
    // A picked picture, scaled down when larger than the limit; none removes it.
    void setReceipt(std::optional<PickedFile> picture);

    // The leading part of the text that reads as digits, one point and at most two decimals.
    static QString filterAmount(const QString &text);
    // A picture scaled to fit kReceiptEdge (written again with kReceiptQuality); a smaller one or
    // one that does not decode is kept as it is.
    static PickedFile fitReceipt(PickedFile picture);
    // The checks that fail, in the form's order.
    QList<Check> checks() const;

    // Chooses the first active method when none is chosen yet, once the methods have loaded.
    QCoro::Task<void> loadPaymentMethods();
    QCoro::Task<SaveOutcome> save();

private:
    QPointer<ExpenseProvider> m_expenses;
    QPointer<PaymentMethodProvider> m_methods;
    std::optional<Expense> m_expense;
    QString m_category = QStringLiteral("other");
    QString m_description;
    QString m_amount;
    QDate m_date;
    std::optional<qint64> m_methodId;
    QString m_notes;
    std::optional<PickedFile> m_receipt;
    bool m_saving = false;
    // What the create sent, while its answer is not definite (the key and body are kept on the
    // device by ExpenseProvider): with a receipt, the whole multipart body (its boundary too), so
    // a retry from this form sends the same bytes.
    bool m_sentUnclear = false;
    std::optional<ExpenseInput> m_sentInput;
    std::optional<MultipartBody> m_sentBody;
};
