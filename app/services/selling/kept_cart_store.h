#pragma once
// The cart a cashier is ringing up, kept on the device as it changes so that a killed or
// restarted program brings it back: one row in the encrypted store under "cart_in_progress"
// (the cart's lines, customer, price list, discounts and notes, with the signed-in user and the
// shift open on this terminal when it was written). The logout clear removes it. Stateless; the
// writes run on the cart keeper's worker thread, and store failures (StoreError) reach the caller.
#include "models/selling/held_bill.h"

#include <QString>
#include <optional>

struct KeptCart final
{
    std::optional<qint64> userId;
    std::optional<qint64> shiftId;
    HeldBill cart;
    std::optional<QString> saleNote1;
    std::optional<QString> saleNote2;
};

class KeptCartStore final
{
public:
    KeptCartStore() = delete;

    static QString storeKey(); // "cart_in_progress"
    // Writes the cart with the user and the open shift the device holds now.
    static void save(const HeldBill &cart, const std::optional<QString> &note1, const std::optional<QString> &note2);
    // The kept cart; none when absent or unreadable (an unreadable row is removed).
    static std::optional<KeptCart> load();
    static void clear();
    // The signed-in user's id and the id of the shift open on this terminal, as the device holds them.
    static std::optional<qint64> currentUserId();
    static std::optional<qint64> openShiftId();
};
