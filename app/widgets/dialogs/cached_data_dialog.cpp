/*
 * Shows a snapshot of two key-value stores as searchable lists in two tabs. The constructor turns
 * the preference values into masked display texts once and keeps just the keys of the secure map,
 * so later steps work without the raw values. A change of the search text passes through
 * setSearchText() to rebuild(), which filters both key lists, updates the counts in the tab titles
 * and has fillList() recreate the items. Folding is handled inside each CacheDataItem, so an
 * unfolded item is folded again after a rebuild.
 */
#include "widgets/dialogs/cached_data_dialog.h"

#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "utils/stored_value_masker.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kCachedDataGrey(AppTheme::kTextSecondary);

QLabel *cachedDataIconLabel(const QString &name, int px, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(CustomIcons::materialIcon(name, px, color));
    label->setFixedSize(px, px);
    return label;
}

// The text with a zero-width space before every character that may start a line, so long values
// without blanks (JSON, tokens of bullets) wrap inside the box. Marks stay with their base letter.
QString breakable(const QString &text)
{
    QString out;
    // At most one break is added per character, so twice the length is enough: "abc" grows from 3
    // to 5.
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A break before a combining mark would part it from its letter, and one before a low
        // surrogate would split a single character in two.
        const bool joins = c.isMark() || c.isLowSurrogate();
        if (i > 0 && !joins)
            out.append(QChar(0x200B));
        out.append(c);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CacheDataItem

CacheDataItem::CacheDataItem(QString key, QString valueText, bool encrypted, QWidget *parent)
    : QFrame(parent)
    , m_key(std::move(key))
    , m_valueText(encrypted ? QString() : std::move(valueText))
    , m_encrypted(encrypted)
{
    // The initialiser list has already dropped the value text of an encrypted item, so no later
    // method has it to show or copy.
    setObjectName(QStringLiteral("cacheDataItem"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppTheme::kGapMedium, AppTheme::kGap, AppTheme::kGapMedium, AppTheme::kGap);
    layout->setSpacing(AppTheme::kGapSmall);

    auto *head = new QHBoxLayout;
    auto *keyLabel = new QLabel(m_key, this);
    keyLabel->setObjectName(QStringLiteral("cacheKey"));
    AppTheme::setVariant(keyLabel, QStringLiteral("accentStrong"));
    keyLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    head->addWidget(keyLabel);
    if (m_encrypted) {
        head->addWidget(cachedDataIconLabel(QStringLiteral("lock"), 14, QColor(AppTheme::kWarning), this));
    } else {
        auto *copy = new QToolButton(this);
        copy->setObjectName(QStringLiteral("copyValueButton"));
        copy->setIcon(CustomIcons::materialIcon(QStringLiteral("content_copy"), 16, kCachedDataGrey));
        AppTheme::setVariant(copy, QStringLiteral("icon"));
        copy->setToolTip(QStringLiteral("Copy value"));
        copy->setAutoRaise(true);
        connect(copy, &QToolButton::clicked, this, &CacheDataItem::copyValue);
        head->addWidget(copy);
    }
    head->addStretch(1);
    layout->addLayout(head);

    // Both labels must exist before refresh() at the end, which writes to them.
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("cacheValue"));
    m_value->setWordWrap(true);
    AppTheme::setVariant(m_value, QStringLiteral("code"));
    m_value->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(m_value);

    m_more = new QLabel(this);
    m_more->setObjectName(QStringLiteral("showMore"));
    AppTheme::setVariant(m_more, QStringLiteral("accent"));
    layout->addWidget(m_more);
    // Setting the cursor once is enough: the text and the encrypted flag that canExpand() reads do
    // not change after construction.
    if (canExpand())
        setCursor(Qt::PointingHandCursor);
    refresh();
}

bool CacheDataItem::canExpand() const
{
    // Strictly longer: a text of 100 characters is shown whole, one of 101 is folded. The length
    // is that of the stored text, without the breaks added for display.
    return !m_encrypted && m_valueText.size() > kFoldLength;
}

QString CacheDataItem::shownText() const
{
    if (m_encrypted)
        return StoredValueMasker::bullets();
    // A text of 250 characters shows as its first 100 followed by "...", 103 in all.
    if (canExpand() && !m_expanded)
        return m_valueText.left(kFoldLength) + QStringLiteral("...");
    return m_valueText;
}

void CacheDataItem::toggle()
{
    if (!canExpand())
        return;
    m_expanded = !m_expanded;
    refresh();
    // The scroll area sizes its list only when it is resized itself: give the list the height
    // its wrapped items now need at the present width.
    if (QWidget *list = parentWidget(); list && list->layout()) {
        // Brings the layout up to date with the label's new text before its height is asked for.
        list->layout()->activate();
        const int height = list->layout()->heightForWidth(list->width());
        // A layout without an item whose height depends on its width answers -1; the list then
        // keeps its size.
        if (height > 0)
            list->resize(list->width(), height);
    }
}

void CacheDataItem::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    // A left press on the copy button is taken by the button itself, so copying does not also fold
    // or unfold the item.
    if (event->button() == Qt::LeftButton)
        toggle();
}

void CacheDataItem::copyValue()
{
    // An encrypted item has no copy button; this check keeps the rule even if the method is called
    // another way.
    if (m_encrypted)
        return;
    // Copies the whole stored text even while the item is folded, and without the zero-width
    // breaks, which exist only in the label. It is the masked display text, so a string cut by
    // _formatValue() is copied with its "... (n chars)" ending.
    QGuiApplication::clipboard()->setText(m_valueText);
    core::showSnack(this, QStringLiteral("Copied to clipboard"), core::SnackBarHost::Kind::Info, 1000);
}

void CacheDataItem::refresh()
{
    m_value->setText(breakable(shownText()));
    // Short and encrypted items have this label too, but hidden.
    m_more->setVisible(canExpand());
    m_more->setText(m_expanded ? QStringLiteral("Show less") : QStringLiteral("Show more"));
}

// ---------------------------------------------------------------------------------------------
// CachedDataDialog

CachedDataDialog::CachedDataDialog(
    QMap<QString, QJsonValue> preferences, QMap<QString, QString> secure, QWidget *parent)
    : QDialog(parent)
    , m_secureKeys(secure.keys())
{
    // Masking comes before formatting because it takes the raw value with its key; the formatted
    // text may already be cut short.
    for (auto it = preferences.constBegin(); it != preferences.constEnd(); ++it)
        m_preferenceTexts.insert(it.key(), _formatValue(StoredValueMasker::mask(it.key(), it.value())));
    // Clears this constructor's own copy of the values. The keys were taken in the initialiser
    // list, which runs earlier.
    secure.clear();

    setObjectName(QStringLiteral("cachedDataDialog"));
    setWindowTitle(QStringLiteral("Cached Data"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(700, 600);

    core::DialogFrame frame(this, QStringLiteral("Cached Data"),
        core::DialogFrame::Band {
            QStringLiteral("cachedDataHeader"), QStringLiteral("storage"), QStringLiteral("closeCachedData") });
    QVBoxLayout *layout = frame.column();

    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("cachedDataSearch"));
    m_searchField->setPlaceholderText(QStringLiteral("Search by key..."));
    m_searchField->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, kCachedDataGrey)),
        QLineEdit::LeadingPosition);
    connect(m_searchField, &QLineEdit::textChanged, this, &CachedDataDialog::setSearchText);
    auto *searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(AppTheme::kGapMedium, AppTheme::kGapMedium, AppTheme::kGapMedium, AppTheme::kGap);
    searchRow->addWidget(m_searchField);
    layout->addLayout(searchRow);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("cachedDataTabs"));
    // The index ties things together: 0 is preferences and 1 is the secure store in m_lists, in
    // the tab order and in rebuild().
    for (int tab = 0; tab < 2; ++tab) {
        auto *scroll = new QScrollArea(m_tabs);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The list is kept to the width of the viewport, and long values wrap instead of scrolling
        // sideways.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_lists[tab] = new QWidget(scroll);
        m_lists[tab]->setObjectName(tab == 0 ? QStringLiteral("preferenceList") : QStringLiteral("secureList"));
        // Constructing the layout with the widget installs it there; rebuild() gets it back
        // through layout(). It has to be in place before setWidget() for the scroll area to size
        // the list properly.
        new QVBoxLayout(m_lists[tab]);
        scroll->setWidget(m_lists[tab]);
        // The title stays empty here because rebuild() writes it with the count.
        m_tabs->addTab(scroll,
            QIcon(CustomIcons::materialIcon(
                tab == 0 ? QStringLiteral("storage") : QStringLiteral("lock"), 18, QColor(AppTheme::kTextMedium))),
            QString());
    }
    layout->addWidget(m_tabs, 1);
    // Must come last: it uses the tab widget and both lists.
    rebuild();
}

QString CachedDataDialog::_formatValue(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("null");
    // The length limit at the end applies to strings alone; objects and arrays are written out in
    // full on one line.
    if (!value.isString()) {
        if (value.isObject())
            return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        if (value.isArray())
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        if (value.isBool())
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        const double number = value.toDouble();
        const auto whole = static_cast<qint64>(number);
        // A whole number is written without decimals or exponent, so 5.0 gives "5". Others get 17
        // significant digits, enough to tell any two doubles apart, so 0.1 gives
        // "0.10000000000000001".
        return static_cast<double>(whole) == number ? QString::number(whole) : QString::number(number, 'g', 17);
    }
    const QString text = value.toString();
    if (text.size() <= kValueLimit)
        return text;
    // A text of 1200 characters becomes its first 500 followed by "... (1200 chars)".
    return text.left(kValueLimit) + QStringLiteral("... (") + QString::number(text.size()) + QStringLiteral(" chars)");
}

void CachedDataDialog::setSearchText(const QString &text)
{
    // Also ends the recursion: setText() below emits textChanged, which calls this method again
    // with the text already stored in m_search.
    if (m_search == text)
        return;
    m_search = text;
    // While the user types, the field already holds the text; setting it again would move the
    // cursor to the end.
    if (m_searchField->text() != text)
        m_searchField->setText(text);
    rebuild();
}

QStringList CachedDataDialog::passingKeys(const QStringList &keys) const
{
    QStringList passing;
    // Matching ignores case and finds the text anywhere in the key, so "TOKEN" finds "authToken".
    const QString needle = m_search.toLower();
    for (const QString &key : keys) {
        if (needle.isEmpty() || key.toLower().contains(needle))
            passing.append(key);
    }
    // The order is case-sensitive: "Zoom" comes before "apple".
    passing.sort();
    return passing;
}

QList<CacheDataItem *> CachedDataDialog::shownItems(int tab) const
{
    // The items are direct children of the list, created in key order, so they come back in the
    // order shown. The pointers are good only until the next rebuild(), which deletes the items.
    return m_lists[tab]->findChildren<CacheDataItem *>(Qt::FindDirectChildrenOnly);
}

void CachedDataDialog::rebuild()
{
    const QStringList preferenceKeys = passingKeys(m_preferenceTexts.keys());
    const QStringList secureKeys = passingKeys(m_secureKeys);
    // The titles count the keys that pass the search, not all that are stored.
    m_tabs->setTabText(0, QStringLiteral("Preferences (") + QString::number(preferenceKeys.size()) + u')');
    m_tabs->setTabText(1, QStringLiteral("Secure Storage (") + QString::number(secureKeys.size()) + u')');
    // The cast holds because the constructor gives both lists a QVBoxLayout.
    fillList(static_cast<QVBoxLayout *>(m_lists[0]->layout()), preferenceKeys, false);
    fillList(static_cast<QVBoxLayout *>(m_lists[1]->layout()), secureKeys, true);
}

void CachedDataDialog::fillList(QVBoxLayout *list, const QStringList &keys, bool encrypted)
{
    QWidget *owner = list->parentWidget();
    // Deleting a layout item does not delete its widget, so both are deleted. Stretches have no
    // widget, and deleting null does nothing.
    while (QLayoutItem *item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The stretches above and below centre the icon and the text, which tells an empty store from
    // a search without a match.
    if (keys.isEmpty()) {
        list->addStretch(1);
        auto *icon = cachedDataIconLabel(
            encrypted ? QStringLiteral("lock") : QStringLiteral("inbox"), 64, QColor(AppTheme::kBorder), owner);
        list->addWidget(icon, 0, Qt::AlignHCenter);
        auto *empty = new QLabel(
            m_search.isEmpty() ? QStringLiteral("No data found") : QStringLiteral("No matching keys"), owner);
        empty->setObjectName(QStringLiteral("emptyListText"));
        AppTheme::setVariant(empty, QStringLiteral("empty"));
        list->addWidget(empty, 0, Qt::AlignHCenter);
        list->addStretch(1);
        return;
    }
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Dividers go only between items: three keys get two.
        if (i > 0) {
            auto *divider = new QFrame(owner);
            AppTheme::setVariant(divider, QStringLiteral("divider"));
            list->addWidget(divider);
        }
        list->addWidget(
            new CacheDataItem(keys[i], encrypted ? QString() : m_preferenceTexts.value(keys[i]), encrypted, owner));
    }
    // Keeps a short list at the top instead of spreading it over the height.
    list->addStretch(1);
}
