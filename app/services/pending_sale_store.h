#pragma once
// The pending sale (models/pending_sale.h) in the encrypted store under "pending_sale": each
// save is one write of the whole record, so a crash leaves the record before or after it, never
// half. The logout, shift-close and cart clears leave it; only the clears that empty the whole
// encrypted store remove it. Stateless; store failures (StoreError) reach the caller.
#include "models/pending_sale.h"

#include <QString>
#include <optional>

class PendingSaleStore final
{
public:
    PendingSaleStore() = delete;

    static QString storeKey(); // "pending_sale"

    // None when absent. A stored record that cannot be read is reported and answered as none.
    static std::optional<PendingSale> load();
    static void save(const PendingSale &pending);
    static void clear();
};
