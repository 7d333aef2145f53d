#pragma once
// What the expiry lot entry decides: the rows collected (in the order added, the same lot any
// number of times), the lot number's rule, and the save of every row through the lots holder,
// which tells whether the page closes. Owned by the entry screen; its rows live as long as it.
#include "core/change_notifier.h"
#include "models/stock/product_expiration.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class ProductExpirationProvider;

class ExpirationEntryState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpirationEntryState)

public:
    struct Row
    {
        QString lotNumber; // as typed
        qint64 productId = 0;
        QString productName;
        QDateTime expirationDate; // local midnight
    };
    enum class SaveEnding { nothingToSave, allSaved, someFailed, dropped };
    // How a save of every row ended, and what the server answered for them.
    struct SaveOutcome : EndedOutcome<SaveEnding, SaveEnding::allSaved, SaveEnding::dropped>
    {
        SaveOutcome(SaveEnding ending = SaveEnding::dropped, BulkExpirationResult result = {})
            : EndedOutcome(ending)
            , result(std::move(result))
        {
        }

        BulkExpirationResult result;
        // After "ตกลง" on the result: whether the page closes (something was saved).
        bool closesPage() const { return ending == Ending::allSaved || result.success > 0; }
    };

    explicit ExpirationEntryState(ProductExpirationProvider &lots, QObject *parent = nullptr);

    const QList<Row> &rows() const { return m_rows; }
    bool isSaving() const { return m_saving; }
    // "กรุณากรอกข้อมูล" for an empty lot number; blanks count as text.
    static std::optional<QString> lotNumberError(const QString &lotNumber);
    // "บันทึกทั้งหมด (3 รายการ)".
    QString saveLabel() const;

    void addRow(Row row);
    void removeRow(int position);
    // Every row in order; the rows stay as they were whatever the answer.
    QCoro::Task<SaveOutcome> saveAll();

private:
    QPointer<ProductExpirationProvider> m_lots;
    QList<Row> m_rows;
    bool m_saving = false;
};
