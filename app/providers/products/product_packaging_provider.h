#pragma once
// An application-wide holder kept with the others for the packaging units. It holds nothing and
// never notifies: the product form edits units through its own section and the counter reads
// the packaging cache.
#include "core/change_notifier.h"

class ProductPackagingProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductPackagingProvider)

public:
    explicit ProductPackagingProvider(QObject *parent = nullptr)
        : core::ChangeNotifier(parent)
    {
    }
};
