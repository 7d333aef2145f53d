/*
 * Collects expiry lot rows and sends them to the lots provider in one bulk call. Edits notify
 * listeners at once; saveAll() raises the saving flag around the request and reports how it ended,
 * leaving the rows in place.
 */
#include "providers/stock/expiration_entry_state.h"

#include "providers/stock/product_expiration_provider.h"

ExpirationEntryState::ExpirationEntryState(ProductExpirationProvider &lots, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_lots(&lots)
{
}

std::optional<QString> ExpirationEntryState::lotNumberError(const QString &lotNumber)
{
    if (lotNumber.isEmpty())
        return QStringLiteral("กรุณากรอกข้อมูล");
    return std::nullopt;
}

QString ExpirationEntryState::saveLabel() const
{
    return QStringLiteral("บันทึกทั้งหมด (") + QString::number(m_rows.size()) + QStringLiteral(" รายการ)");
}

void ExpirationEntryState::addRow(Row row)
{
    m_rows.append(std::move(row));
    notifyListeners();
}

void ExpirationEntryState::removeRow(int position)
{
    if (position < 0 || position >= m_rows.size())
        return;
    m_rows.removeAt(position);
    notifyListeners();
}

QCoro::Task<ExpirationEntryState::SaveOutcome> ExpirationEntryState::saveAll()
{
    using Ending = SaveEnding;
    if (m_rows.isEmpty())
        co_return SaveOutcome { Ending::nothingToSave, {} };
    // The flag is set before the wait, so a second save started meanwhile ends here as dropped.
    if (m_saving || !m_lots)
        co_return SaveOutcome { Ending::dropped, {} };
    const QPointer<ExpirationEntryState> alive(this);
    QList<ExpirationEntry> entries;
    for (const Row &row : std::as_const(m_rows))
        entries.append({ row.lotNumber, row.productId, row.expirationDate });
    m_saving = true;
    notifyListeners();
    const BulkExpirationResult result = co_await m_lots->createMultipleExpirations(std::move(entries));
    // Once this object is destroyed only locals may be used, so the result still goes back.
    if (!alive)
        co_return SaveOutcome { Ending::dropped, result };
    m_saving = false;
    notifyListeners();
    // With three rows, two saved and one failed, the ending is someFailed, yet closesPage() is
    // true because success is 2.
    co_return SaveOutcome { result.failed == 0 ? Ending::allSaved : Ending::someFailed, result };
}
