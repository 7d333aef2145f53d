#pragma once
// One product group after its creation, in two tabs: its general information (name,
// description, category, base price; its picture; its generation state; for a generated group
// the attributes, each of which can take a further value), and its variant products. A group
// without variants can be deleted from the title bar. The work lives in a ProductGroupEditState.
#include "models/product_groups/product_group.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>
#include <optional>

namespace core {
class AppScope;
}
class FormField;
class ProductGroupEditState;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
struct PickedPicture;

class ProductGroupEditScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductGroupEditScreen)

public:
    ProductGroupEditScreen(core::AppScope &scope, qint64 groupId, QWidget *parent = nullptr);
    ~ProductGroupEditScreen() override;

    ProductGroupEditState &state() const { return *m_state; }

    QCoro::Task<void> loadData();
    QCoro::Task<void> onSaveGeneralInfo();
    QCoro::Task<void> pickImage();
    QCoro::Task<void> uploadImage();
    QCoro::Task<void> showAddValueDialog(ProductGroupAttributeInfo attribute);
    QCoro::Task<void> onDeleteGroup();

private:
    void fill();
    void refresh();
    void fillAttributes();
    void fillVariants();
    void showProgress(const QString &text);
    void closeProgress();
    // After a save or an added value: closes the progress, then tells the failure (false) or
    // shows the group as it is now (true).
    bool settleWrite(const QString &failure);
    void run(QCoro::Task<void> task);

    std::unique_ptr<ProductGroupEditState> m_state;
    std::unique_ptr<PickedPicture> m_chosen;
    QStackedWidget *m_pages = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_notice = nullptr;
    FormField *m_name = nullptr;
    FormField *m_description = nullptr;
    FormField *m_category = nullptr;
    FormField *m_price = nullptr;
    QLabel *m_picture = nullptr;
    QPushButton *m_pick = nullptr;
    QPushButton *m_upload = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_dates = nullptr;
    QWidget *m_attributeCard = nullptr;
    QVBoxLayout *m_attributeRows = nullptr;
    QVBoxLayout *m_variantRows = nullptr;
    QLabel *m_variantTitle = nullptr;
    QPushButton *m_save = nullptr;
    QToolButton *m_delete = nullptr;
    QPointer<QWidget> m_progress;
};
