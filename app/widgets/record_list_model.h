#pragma once
// The frame of a list model over one page of records: the records, replaced whole (a model
// reset), one row each, and no rows under a row. A subclass says what a record shows for each
// role.
#include <QAbstractListModel>
#include <QList>
#include <QVariant>
#include <utility>

template <class Record> class RecordListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setRecords(QList<Record> records)
    {
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
    }
    const QList<Record> &records() const { return m_records; }
    const Record &at(int row) const { return m_records.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_records.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= m_records.size())
            return {};
        return dataOf(m_records.at(index.row()), role);
    }

protected:
    // What `record` shows for `role`; an invalid QVariant for a role it has nothing for.
    virtual QVariant dataOf(const Record &record, int role) const = 0;

private:
    QList<Record> m_records;
};
