#pragma once
// What the price list form decides: its field rules, the record it sends (trimmed, a blank
// description sent as none, the default flag kept as it was) and the save with its message.
// Busy while saving, when another save is refused. Owned by its screen.
#include "core/change_notifier.h"
#include "models/pricelists/pricelist.h"
#include "providers/shared/form_page.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

class PricelistProvider;

class PricelistFormState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PricelistFormState)

public:
    PricelistFormState(PricelistProvider &provider, std::optional<Pricelist> editing, QObject *parent = nullptr);

    bool isEditing() const { return m_editing.has_value(); }
    const std::optional<Pricelist> &editing() const { return m_editing; }
    bool isSaving() const { return m_form.isBusy(); }

    // The messages of the fields' rules, none for a value that passes; lengths after trimming.
    static std::optional<QString> nameError(const QString &name);
    static std::optional<QString> descriptionError(const QString &description);
    // The record a save sends.
    Pricelist record(const QString &name, const QString &description, bool isActive) const;
    // Creates or updates the list; the caller has checked the fields.
    // No message when the save was refused as busy or the form went meanwhile: nothing to tell.
    QCoro::Task<Outcome> save(QString name, QString description, bool isActive);

private:
    QPointer<PricelistProvider> m_provider;
    std::optional<Pricelist> m_editing;
    FormPage m_form;
};
