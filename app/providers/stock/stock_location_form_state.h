#pragma once
// What the stock location form decides: the name's rule, the location it sends (trimmed texts,
// blank ones as none, the edited location's id and creation time kept), and the save through the
// location holder with the server's field messages kept for the fields. Owned by the form screen.
#include "models/stock/stock_location.h"
#include "providers/shared/form_page.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class StockLocationProvider;

class StockLocationFormState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockLocationFormState)

public:
    // What the form holds when it is saved.
    struct Fields
    {
        QString name;
        QString address;
        QString description;
        bool isDefault = false;
        bool isActive = true;
    };

    StockLocationFormState(
        StockLocationProvider &provider, std::optional<StockLocation> editing, QObject *parent = nullptr);

    bool isEditing() const { return m_editing.has_value(); }
    const std::optional<StockLocation> &editing() const { return m_editing; }
    FormPage &form() { return m_form; }
    const FormPage &form() const { return m_form; }
    // The fields a new location starts with, or the edited one's.
    Fields startFields() const;

    // The name's own rule (the server's message for "name" comes first, through the field).
    static std::optional<QString> nameError(const QString &name);
    StockLocation locationOf(const Fields &fields) const;
    // Creates or updates; a refusal by field keeps its messages in form().fieldErrors().
    QCoro::Task<FormPage::RequestOutcome> save(Fields fields);

private:
    QPointer<StockLocationProvider> m_provider;
    std::optional<StockLocation> m_editing;
    FormPage m_form;
};
