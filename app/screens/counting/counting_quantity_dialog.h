#pragma once
// Takes the counts of one product during a stock count: single base units and, per packaging
// unit, packages, with the base-unit total shown as they are typed. Opened by the counting form
// for a scanned or searched product and for a line of the count (then with its counts and a
// delete button). Answers through core::askDialog.
#include "core/ui/dialog_answer.h"
#include "providers/counting/counting_cache.h"

#include <QList>
#include <QMap>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class CountingQuantityDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountingQuantityDialog)

public:
    struct Answer
    {
        enum class Action { save, remove };
        Action action = Action::save;
        CountingCacheItem::Quantities quantities; // save: the counts above 0
    };

    // `existing` is the edited line (none for a new product); `canDelete` shows the delete button.
    CountingQuantityDialog(const QString &productName, const std::optional<QString> &productBarcode,
        QList<ProductPackaging> packagings, const std::optional<CountingCacheItem> &existing, bool canDelete,
        QWidget *parent = nullptr);

    std::optional<Answer> answer() const { return m_answer; }

private:
    void addField(std::optional<qint64> key, const QString &label, const QString &note, double start);
    void redrawTotal();
    CountingCacheItem::Quantities counts(bool onlyAboveZero) const;

    QList<ProductPackaging> m_packagings;
    QMap<std::optional<qint64>, QLineEdit *> m_fields;
    QWidget *m_fieldsBox = nullptr;
    QLabel *m_total = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
    std::optional<Answer> m_answer;
};
