/*
 * Builds the form that creates, renames or deletes one category; whether a category was passed in
 * decides between creating and editing. The buttons start coroutines that send their requests
 * through the shared m_form, and refreshBusy() copies its busy state onto the buttons. The outcome
 * goes to formrows::tellSaveOutcome(), and the buttons are refreshed again when that returns
 * false. The screen can be destroyed during any wait, so a QPointer is checked before members are
 * used again.
 */
#include "screens/products/category_form_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_form_rules.h"
#include "screens/products/product_screen_kit.h"
#include "screens/users/user_display.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "widgets/form_field.h"
#include "widgets/form_rows.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

// Creates the delete button for an existing category only; for a new one m_delete stays null and
// must be checked before use. refreshBusy() can run only after m_save exists, and it is what gives
// that button its first text and icon.
CategoryFormScreen::CategoryFormScreen(core::AppScope &scope, std::optional<Category> category, QWidget *parent)
    : QWidget(parent)
    , m_provider(scope.get<CategoryProvider>())
    , m_category(std::move(category))
{
    setObjectName(QStringLiteral("CategoryFormScreen"));
    PageScaffold *scaffold
        = PageScaffold::fill(this, isEditing() ? QStringLiteral("Edit Category") : QStringLiteral("Add Category"));
    if (isEditing()) {
        m_delete = scaffold->addAction(QStringLiteral("delete"), QStringLiteral("Delete Category"));
        m_delete->setObjectName(QStringLiteral("categoryDeleteButton"));
        m_delete->setIcon(
            CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kBarIconSize, QColor(AppTheme::kDanger)));
        connect(m_delete, &QToolButton::clicked, this, [this] { run(deleteCategory()); });
    }
    QVBoxLayout *body = scaffold->bodyLayout();
    body->setSpacing(AppTheme::kGapLarge);
    auto *tile = new QFrame(scaffold->body());
    AppTheme::setVariant(tile, QStringLiteral("tile"));
    tile->setFixedSize(96, 96);
    auto *tileLayout = new QVBoxLayout(tile);
    auto *icon = new QLabel(tile);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("category"), 56, QColor(AppTheme::kPrimary)));
    tileLayout->addWidget(icon, 0, Qt::AlignCenter);
    body->addWidget(tile, 0, Qt::AlignHCenter);

    // The field is given the address of the form's field errors and the key "name", the same key
    // that saveCategory() uses in the request body. The two keys have to change together.
    m_name = formrows::field(FormField::Kind::Text, QStringLiteral("Category Name *"),
        QStringLiteral("categoryNameFormField"), QStringLiteral("label"), QString(), &m_form.fieldErrors(),
        QStringLiteral("name"), scaffold->body());
    m_name->lineEdit()->setObjectName(QStringLiteral("category_name_field"));
    m_name->lineEdit()->setPlaceholderText(QStringLiteral("Enter category name"));
    m_name->setRule([](const QString &v) { return productform::categoryNameError(v); });
    body->addWidget(m_name);
    if (isEditing()) {
        m_name->setText(m_category->name);
        auto *info = new QFrame(scaffold->body());
        AppTheme::setVariant(info, QStringLiteral("panel"), QStringLiteral("info"));
        auto *infoColumn = new QVBoxLayout(info);
        auto *count = new QLabel(QStringLiteral("ℹ Product Count: ") + QString::number(m_category->productCount), info);
        count->setObjectName(QStringLiteral("categoryProductCountInfo"));
        infoColumn->addWidget(count);
        // With a count of 3 the panel shows both the count and this rule, with 0 just the count.
        // The delete button stays enabled either way; the refusal happens in deleteCategory().
        if (m_category->productCount > 0) {
            auto *rule = new QLabel(QStringLiteral("This category cannot be deleted while it contains products"), info);
            rule->setObjectName(QStringLiteral("categoryDeleteRule"));
            rule->setWordWrap(true);
            infoColumn->addWidget(rule);
        }
        body->addWidget(info);
    }
    m_save = formrows::saveButton(QStringLiteral("category_save_button"), scaffold->body());
    connect(m_save, &QPushButton::clicked, this, [this] { run(saveCategory()); });
    body->addWidget(m_save);
    body->addStretch(1);
    refreshBusy();
    // The focus is left to core::afterFrame because the screen is not yet shown while its
    // constructor runs. An existing category opens without the cursor being put in its name.
    if (!isEditing())
        core::afterFrame(this, [this] { m_name->lineEdit()->setFocus(); });
}

CategoryFormScreen::~CategoryFormScreen() = default;

// A QCoro task can be moved but not copied, so ownership passes on to runDetached.
void CategoryFormScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), QStringLiteral("CategoryFormScreen"));
}

// Nothing calls this when m_form changes, so an action has to call it once after starting its
// request and again when the screen stays open afterwards. The busy text wins over the create and
// update texts.
void CategoryFormScreen::refreshBusy()
{
    const bool busy = m_form.isBusy();
    m_save->setEnabled(!busy);
    if (m_delete)
        m_delete->setEnabled(!busy);
    const QString iconName = isEditing() ? QStringLiteral("save") : QStringLiteral("add");
    m_save->setIcon(
        busy ? QIcon() : QIcon(CustomIcons::materialIcon(iconName, AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))));
    m_save->setText(busy  ? QStringLiteral("กำลังบันทึก...")
            : isEditing() ? QStringLiteral("Update Category")
                          : QStringLiteral("Create Category"));
}

QCoro::Task<void> CategoryFormScreen::saveCategory()
{
    // A second click during a running request ends here, before validation, and sends nothing.
    if (m_form.isBusy() || !m_name->validate())
        co_return;
    const QPointer<CategoryFormScreen> alive(this);
    const QJsonObject body { { QStringLiteral("name"), m_name->value().trimmed() } };
    // The id is copied into the request's lambda; its presence chooses update over create.
    const std::optional<qint64> id = isEditing() ? std::optional<qint64>(m_category->id) : std::nullopt;
    // A QCoro task starts running as soon as it is called, up to its first suspension. Holding it
    // in a variable lets refreshBusy() show the busy state before the wait; awaiting the call
    // directly would leave the buttons unchanged until the answer.
    QCoro::Task<FormPage::RequestOutcome> saving = m_form.save([this, id, body] {
        if (id)
            return formpage::answerUnread(m_provider.updateCategory(*id, body));
        return formpage::answerUnread(m_provider.createCategory(body));
    });
    refreshBusy();
    const FormPage::RequestOutcome outcome = co_await std::move(saving);
    if (!alive)
        co_return;
    const QString done = isEditing() ? QStringLiteral("Category updated successfully!")
                                     : QStringLiteral("Category created successfully!");
    if (formrows::tellSaveOutcome(this, outcome, done, QStringLiteral("Error: "), { m_name }))
        co_return;
    refreshBusy();
}

// Refuses a category with products before asking anything, going by the count the form was opened
// with. The question and the request are two separate waits, and the screen is checked after both.
QCoro::Task<void> CategoryFormScreen::deleteCategory()
{
    if (!isEditing())
        co_return;
    const QPointer<CategoryFormScreen> alive(this);
    if (m_category->productCount > 0) {
        showSnack(this, QStringLiteral("Cannot delete category that contains products"), Kind::Error);
        co_return;
    }
    questionkit::Question question = questionkit::deleteQuestion(
        QStringLiteral("categoryFormDeleteDialog"), QStringLiteral("Delete Category"), m_category->name);
    question.cancelObjectName = QStringLiteral("category_delete_cancel_button");
    question.confirmObjectName = QStringLiteral("category_delete_confirm_button");
    const bool yes = co_await questionkit::ask(this, question);
    if (!yes || !alive)
        co_return;
    const qint64 id = m_category->id;
    QCoro::Task<FormPage::RequestOutcome> deleting = m_form.act([this, id] { return m_provider.deleteCategory(id); });
    refreshBusy();
    const FormPage::RequestOutcome outcome = co_await std::move(deleting);
    // The check of alive has to stay first: short-circuiting keeps a destroyed screen from being
    // passed to tellSaveOutcome().
    if (!alive
        || formrows::tellSaveOutcome(this, outcome, QStringLiteral("Category deleted successfully!"),
            QStringLiteral("Error deleting category: "), {}))
        co_return;
    refreshBusy();
}
