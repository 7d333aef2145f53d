#pragma once
// Where managers keep the attributes: the headings on the left (created and edited here, never
// deleted), the values of the selected heading on the right (created, edited, deleted; a value
// that products use is refused). The lists are the application-wide AttributeProvider's and
// redraw whenever it notifies; the page keeps only the selected heading.
#include "models/product_groups/attribute.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

namespace core {
class AppScope;
}
class AttributeProvider;
class QStackedWidget;
class QVBoxLayout;

class AttributeManagementScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttributeManagementScreen)

public:
    explicit AttributeManagementScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~AttributeManagementScreen() override;

    const std::optional<Attribute> &selected() const { return m_selected; }
    void selectAttribute(const Attribute &attribute);

    QCoro::Task<void> loadData();
    QCoro::Task<void> createAttribute();
    QCoro::Task<void> editAttribute(Attribute attribute);
    QCoro::Task<void> addValue();
    QCoro::Task<void> editValue(AttributeValue value);
    QCoro::Task<void> confirmDeleteValue(AttributeValue value);

private:
    void refresh();
    void fillAttributes();
    void fillValues();

    AttributeProvider &m_attributes;
    std::optional<Attribute> m_selected;
    QStackedWidget *m_body = nullptr;
    QVBoxLayout *m_attributeRows = nullptr;
    QVBoxLayout *m_valuePane = nullptr;
};
