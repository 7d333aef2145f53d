#pragma once
// A stored list decoded once and kept while its stored text stays the same: the cart reads the
// promotions and the shop settings on every calculation, and decoding them each time (dates,
// conditions, the console line of each load) cost more than the calculation itself.
#include "services/storage/storage_service.h"

#include <QList>
#include <QString>
#include <optional>

template <class T> class StoredListMemo final
{
public:
    explicit StoredListMemo(StorageService::Family family)
        : m_family(family)
    {
    }

    // The stored records, decoded again only when the stored text changed since the last call.
    const QList<T> &get()
    {
        std::optional<QString> text = StorageService::loadListText(m_family);
        if (!m_decoded || text != m_text) {
            m_list = StorageService::loadList<T>(m_family);
            m_text = std::move(text);
            m_decoded = true;
        }
        return m_list;
    }

private:
    StorageService::Family m_family;
    std::optional<QString> m_text;
    QList<T> m_list;
    bool m_decoded = false;
};
