/*
 * Shows the product notes as cards and lets the user add, edit and delete them through dialogs.
 * Data flows one way: a button starts a coroutine through run(), which asks m_state for the
 * change, and the state's changed signal leads to refresh(), which picks the visible page and
 * rebuilds the cards. The dialog coroutines never touch the cards themselves; they only report the
 * outcome with tell(). As they wait on dialogs and on the state, each guards itself against the
 * screen being destroyed meanwhile.
 */
#include "screens/notes/product_note_management_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/notes/product_note_provider.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/empty_page.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Handed to runDetached() with each task this screen starts.
const QString kOwner = QStringLiteral("ProductNoteManagementScreen");
// Serves both as the field's maximum length and as the figure after the slash in the counter, so
// the two can't drift apart.
constexpr int kNoteLimit = 200;

QPushButton *pageButton(const QString &text, const QString &icon, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setIcon(CustomIcons::materialIcon(icon, AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    return button;
}

// The fixed square of kTouchTarget keeps the button easy to hit by finger although the icon in it
// is smaller. The tooltip carries the meaning, as the button has no text.
QToolButton *iconButton(const QString &icon, QRgb color, const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    AppTheme::setVariant(button, QStringLiteral("icon"));
    button->setFixedSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    button->setIcon(CustomIcons::materialIcon(icon, AppTheme::kIconSize, QColor(color)));
    return button;
}

} // namespace

ProductNoteManagementScreen::ProductNoteManagementScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(scope.get<ProductNoteProvider>())
{
    setObjectName(QStringLiteral("ProductNoteManagementScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("จัดการหมายเหตุสินค้า"));
    listpage::addMenus(scaffold, this);
    m_refreshButton = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("โหลดข้อมูลใหม่"));
    m_refreshButton->setObjectName(QStringLiteral("noteRefreshButton"));
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { run(m_state.reload()); });

    QWidget *body = scaffold->body();
    // The pages must be added in the order of the Face values, because refresh() uses the face's
    // number as the page index. Here that is spinner, error, empty, cards; a page inserted or
    // moved without changing the enum would show the wrong one.
    m_stack = new QStackedWidget(body);
    m_stack->setObjectName(QStringLiteral("noteFaces"));
    listpage::addSpinnerPage(m_stack);

    auto *errorPage = new QWidget(m_stack);
    auto *errorColumn = new QVBoxLayout(errorPage);
    errorColumn->addStretch(1);
    errorColumn->addWidget(
        detailkit::bigIcon(QStringLiteral("error_outline"), AppTheme::kDanger, errorPage), 0, Qt::AlignCenter);
    QLabel *errorTitle = detailkit::strong(QStringLiteral("เกิดข้อผิดพลาด"), AppTheme::kDanger, errorPage);
    errorTitle->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorTitle);
    // Starts empty; refresh() fills it from the state.
    m_errorText = detailkit::plain(QString(), QString(), errorPage);
    m_errorText->setObjectName(QStringLiteral("noteErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(m_errorText);
    auto *errorButtons = new QHBoxLayout;
    errorButtons->addStretch(1);
    QPushButton *retry
        = pageButton(QStringLiteral("ลองใหม่"), QStringLiteral("refresh"), QStringLiteral("noteRetry"), errorPage);
    connect(retry, &QPushButton::clicked, this, [this] { run(m_state.reload()); });
    errorButtons->addWidget(retry);
    QPushButton *back
        = pageButton(QStringLiteral("กลับ"), QStringLiteral("arrow_back"), QStringLiteral("noteBack"), errorPage);
    AppTheme::setVariant(back, QStringLiteral("secondary"));
    // The navigator is looked up at the click, not at construction, and without one the press does
    // nothing.
    connect(back, &QPushButton::clicked, this, [this] {
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop();
    });
    errorButtons->addWidget(back);
    errorButtons->addStretch(1);
    errorColumn->addLayout(errorButtons);
    errorColumn->addStretch(1);
    m_stack->addWidget(errorPage);

    m_stack->addWidget(emptypage::make(QStringLiteral("note_alt"), QStringLiteral("ยังไม่มีหมายเหตุสินค้า"),
        QStringLiteral("กดปุ่ม + เพื่อเพิ่มหมายเหตุใหม่"), QStringLiteral("noteListEmpty"), m_stack)
                           .page);

    // The scroll area goes into the stack, while its inner layout is kept in m_cardColumn for
    // rebuildCards() to fill.
    const listpage::RowsArea rows = listpage::makeCardColumn(m_stack);
    m_cardColumn = rows.layout;
    m_stack->addWidget(rows.scroll);
    scaffold->bodyLayout()->addWidget(m_stack, 1);

    m_addButton = listpage::makeAddButton(
        this, QStringLiteral("add"), QStringLiteral("เพิ่มหมายเหตุใหม่"), QStringLiteral("noteAddButton"));
    connect(m_addButton, &QPushButton::clicked, this, [this] { run(showAddNoteDialog()); });
    FloatingButtonAnchor::attach(m_addButton, m_stack);

    // Connected before the load is asked for, so that no change it causes goes unseen. The direct
    // refresh() shows the state's present face without waiting for a first signal.
    connect(&m_state, &NoteManagementState::changed, this, &ProductNoteManagementScreen::refresh);
    refresh();
    core::afterFrame(this, [this] { run(m_state.load()); });
}

ProductNoteManagementScreen::~ProductNoteManagementScreen() = default;

// Bridges plain signal handlers, which can't await, to the coroutines. It returns without waiting
// for the task to end, so the task must be moved in and must not count on the caller's locals
// staying alive.
void ProductNoteManagementScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// Brings the whole body in line with the state and can be called at any time, as it keeps nothing
// from the call before. The error text is set whichever face is shown; it is only seen on the
// error page.
void ProductNoteManagementScreen::refresh()
{
    using Face = NoteManagementState::Face;
    const Face face = m_state.face();
    m_errorText->setText(m_state.errorText());
    m_stack->setCurrentIndex(int(face));
    rebuildCards();
}

// Makes all cards anew on each change instead of updating them in place, so no pointer to a card
// or its buttons may be kept across a refresh. An empty list leaves just the stretch.
void ProductNoteManagementScreen::rebuildCards()
{
    // The code below only appends, so without this step each refresh would add the notes a second
    // time.
    listpage::clearLayout(m_cardColumn);
    const QList<ProductNote> &notes = m_state.notes();
    for (const ProductNote &note : notes) {
        // Created without a parent; adding the card to the column's layout at the end of the loop
        // gives it one, and with it an owner.
        QFrame *card = cardkit::card(nullptr);
        card->setObjectName(QStringLiteral("noteCard"));
        card->setProperty("noteId", note.id);
        auto *row = new QHBoxLayout;
        auto *badge = new QLabel(QString::number(note.sequence), card);
        badge->setObjectName(QStringLiteral("noteSequenceBadge"));
        badge->setTextFormat(Qt::PlainText);
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
        AppTheme::setVariant(badge, QStringLiteral("badge"));
        row->addWidget(badge);
        auto *texts = new QVBoxLayout;
        QLabel *text = detailkit::plain(note.noteMessage, QStringLiteral("strong"), card);
        text->setObjectName(QStringLiteral("noteCardText"));
        texts->addWidget(text);
        QLabel *order = detailkit::plain(
            QStringLiteral("ลำดับ: ") + QString::number(note.sequence), QStringLiteral("muted"), card);
        order->setObjectName(QStringLiteral("noteCardSequence"));
        texts->addWidget(order);
        row->addLayout(texts, 1);
        QToolButton *edit = iconButton(
            QStringLiteral("edit"), AppTheme::kPrimary, QStringLiteral("noteCardEdit"), QStringLiteral("แก้ไข"), card);
        // The note is captured by value, because the click comes after this loop has ended and the
        // state's list may have changed by then. The dialog opens with the note as this card
        // showed it.
        connect(edit, &QToolButton::clicked, this, [this, note] { run(showEditNoteDialog(note)); });
        row->addWidget(edit);
        QToolButton *remove = iconButton(
            QStringLiteral("delete"), AppTheme::kDanger, QStringLiteral("noteCardDelete"), QStringLiteral("ลบ"), card);
        connect(remove, &QToolButton::clicked, this, [this, note] { run(showDeleteConfirmDialog(note)); });
        row->addWidget(remove);
        // Relies on cardkit::card() giving the card a QVBoxLayout; with another layout type the
        // cast would yield null.
        qobject_cast<QVBoxLayout *>(card->layout())->addLayout(row);
        m_cardColumn->addWidget(card);
    }
    // Takes up the spare height, so a few cards stay at the top instead of spreading over the
    // page.
    m_cardColumn->addStretch(1);
}

// An outcome with an empty message shows nothing, whether it succeeded or not; otherwise `ok`
// picks the success or the error look.
void ProductNoteManagementScreen::tell(const Outcome &outcome)
{
    if (!outcome.message.isEmpty())
        core::showSnack(this, outcome.message, outcome.ok ? core::SnackKind::Success : core::SnackKind::Error);
}

// Only builds the dialog; askNote() passes it on to be shown. The object names of the two fields
// are a contract with askNote(), which finds them by name.
QDialog *ProductNoteManagementScreen::noteDialog(
    const QString &title, const NoteManagementState::Entry &entry, bool withHints)
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("noteDialog"));
    dialog->setModal(true);
    dialog->setMinimumWidth(420);
    core::DialogFrame frame(dialog, title);
    frame.column()->addWidget(
        detailkit::plain(QStringLiteral("ข้อความหมายเหตุ *"), QStringLiteral("fieldLabel"), dialog));
    auto *text = new QLineEdit(entry.text, dialog);
    text->setObjectName(QStringLiteral("noteTextField"));
    // Qt also cuts text already in the field, so a longer stored note opens with only its first
    // 200 characters.
    text->setMaxLength(kNoteLimit);
    frame.column()->addWidget(text);
    QLabel *counter = detailkit::plain(QString(), QStringLiteral("muted"), dialog);
    counter->setObjectName(QStringLiteral("noteTextCounter"));
    counter->setAlignment(Qt::AlignRight);
    // Captures the two pointers by value, since the lambda outlives this method. The size is in
    // UTF-16 units, so Thai vowel and tone marks count as well: "น้ำ" gives "3/200".
    const auto count = [text, counter] {
        counter->setText(QString::number(text->text().size()) + QStringLiteral("/") + QString::number(kNoteLimit));
    };
    // The starting text was set before the connection below exists, so the first count has to be
    // made by hand.
    count();
    connect(text, &QLineEdit::textChanged, counter, count);
    frame.column()->addWidget(counter);
    frame.column()->addWidget(detailkit::plain(QStringLiteral("ลำดับการแสดง"), QStringLiteral("fieldLabel"), dialog));
    auto *sequence = new QLineEdit(entry.sequence, dialog);
    sequence->setObjectName(QStringLiteral("noteSequenceField"));
    // A hint for on-screen keyboards only; the sequence leaves the dialog as the raw text typed.
    sequence->setInputMethodHints(Qt::ImhDigitsOnly);
    frame.column()->addWidget(sequence);
    if (withHints) {
        text->setPlaceholderText(QStringLiteral("เช่น ไม่ใส่น้ำตาล, น้ำแข็งน้อย"));
        sequence->setPlaceholderText(QStringLiteral("ตัวเลขน้อย = แสดงก่อน"));
    }
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("noteDialogCancel"));
    QPushButton *save = frame.addAction(QStringLiteral("บันทึก"), QStringLiteral("noteDialogSave"));
    // The dialog is accepted only when refusal() returns nothing. Otherwise its reason appears as
    // a warning on the screen, and the dialog stays open with the typed text intact. The sequence
    // is not checked here.
    connect(save, &QPushButton::clicked, dialog, [this, dialog, text] {
        if (const std::optional<QString> refused = NoteManagementState::refusal(text->text())) {
            core::showSnack(this, *refused, core::SnackKind::Warning);
            return;
        }
        dialog->accept();
    });
    return dialog;
}

// The title and entry are taken by value, so the coroutine holds its own copies however long the
// dialog stays open.
QCoro::Task<std::optional<NoteManagementState::Entry>> ProductNoteManagementScreen::askNote(
    QString title, NoteManagementState::Entry entry, bool withHints)
{
    QDialog *dialog = noteDialog(title, entry, withHints);
    // Both lookups give null if a name here and in noteDialog() ever differ, and the reader below
    // would then dereference it.
    auto *text = dialog->findChild<QLineEdit *>(QStringLiteral("noteTextField"));
    auto *sequence = dialog->findChild<QLineEdit *>(QStringLiteral("noteSequenceField"));
    // The fields are read when this is called, not now, so the entry holds what the user typed
    // rather than the starting values.
    const std::function<std::optional<NoteManagementState::Entry>()> read
        = [text, sequence]() -> std::optional<NoteManagementState::Entry> {
        return NoteManagementState::Entry { text->text(), sequence->text() };
    };
    co_return co_await core::askDialog(dialog, read);
}

// Waits twice, first for the dialog and then for the state to add the note. The list is not
// touched here; it follows the state's changed signal.
QCoro::Task<void> ProductNoteManagementScreen::showAddNoteDialog()
{
    // Lives in the coroutine and turns null once the screen is destroyed, which can happen during
    // either wait. Without it the code after a wait could use members of a deleted object.
    const QPointer<ProductNoteManagementScreen> alive(this);
    const QString title = QStringLiteral("เพิ่มหมายเหตุใหม่");
    // A new note starts with sequence "0", so the field is filled even if the user leaves it
    // alone.
    const NoteManagementState::Entry blank { QString(), QStringLiteral("0") };
    const std::optional<NoteManagementState::Entry> entry = co_await askNote(title, blank, true);
    // m_state belongs to the screen, so this check must come before it is used.
    if (!alive || !entry)
        co_return;
    const Outcome outcome = co_await m_state.addNote(*entry);
    // Checked again because the screen may have gone during the second wait; the outcome is then
    // dropped unseen.
    if (alive)
        tell(outcome);
}

// Takes the note by value: a refresh during the wait may delete the card along with the click
// handler that held its copy, and a reference would dangle.
QCoro::Task<void> ProductNoteManagementScreen::showEditNoteDialog(ProductNote note)
{
    const QPointer<ProductNoteManagementScreen> alive(this);
    const QString title = QStringLiteral("แก้ไขหมายเหตุ");
    // Prefills the fields with the present values; saving untouched fields still calls editNote().
    const NoteManagementState::Entry held { note.noteMessage, QString::number(note.sequence) };
    const std::optional<NoteManagementState::Entry> entry = co_await askNote(title, held, false);
    if (!alive || !entry)
        co_return;
    // The state gets both the note as it was when the dialog opened and the new entry.
    const Outcome outcome = co_await m_state.editNote(note, *entry);
    if (alive)
        tell(outcome);
}

// Follows the same pattern as adding and editing, with a yes or no question in place of the
// fields. Anything but a confirmation ends it with nothing changed and no message.
QCoro::Task<void> ProductNoteManagementScreen::showDeleteConfirmDialog(ProductNote note)
{
    const QPointer<ProductNoteManagementScreen> alive(this);
    const questionkit::Question question = questionkit::confirmDelete(
        QStringLiteral("noteDeleteQuestion"), NoteManagementState::deleteQuestion(note.noteMessage));
    const bool confirmed = co_await questionkit::ask(this, question);
    if (!alive || !confirmed)
        co_return;
    // Only the id goes to the state; the message text was needed just for the question.
    const Outcome outcome = co_await m_state.deleteNote(note.id);
    if (alive)
        tell(outcome);
}
