#pragma once
// The variants of one product group, narrowed by one value per attribute: a tap on a variant
// closes the dialog and hands the variant to the selling screen's product tap. Opened from a
// group tile of the grid; deletes itself when closed.
#include "models/product.h"
#include "models/product_group.h"
#include "models/product_group_variants.h"

#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

class ProductGroupVariantDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductGroupVariantDialog)

public:
    ProductGroupVariantDialog(ProductGroup group, QList<Product> products, std::function<void(const Product &)> onTap,
        QWidget *parent = nullptr);

    const QList<Product> &shown() const { return m_shown; }
    QLabel *countLabel() const { return m_count; }
    // The chip of an attribute's value ("ทั้งหมด" for none).
    QPushButton *chip(const QString &attribute, const std::optional<QString> &value) const;
    void tapVariant(int row);

private:
    void choose(const QString &attribute, const std::optional<QString> &value);
    void refresh();

    ProductGroup m_group;
    QList<Product> m_products;
    std::function<void(const Product &)> m_onTap;
    ProductGroupVariants::Choices m_choices;
    QList<Product> m_shown;
    QList<std::pair<QString, std::pair<std::optional<QString>, QPushButton *>>> m_chips;
    QLabel *m_count = nullptr;
    QLabel *m_empty = nullptr;
    QListWidget *m_list = nullptr;
};
