#pragma once
// The viewer of everything the device keeps, opened from the local-mode console: the preference
// store's entries and the encrypted store's keys, in two tabs, filtered by a key search. Values
// of the encrypted store are never shown or copied; preference values are shown with their
// secrets masked. Shows the stores as they were when it opened. Opened with open(); deletes
// itself when closed.
#include <QDialog>
#include <QFrame>
#include <QJsonValue>
#include <QMap>
#include <QString>

class QLabel;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;

// One entry of the viewer: the key, the value text (folded past 100 characters, unfolded by a
// tap) and a copy button; an encrypted entry shows bullets, has no copy button and never unfolds.
class CacheDataItem final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CacheDataItem)

public:
    CacheDataItem(QString key, QString valueText, bool encrypted, QWidget *parent = nullptr);

    static constexpr qsizetype kFoldLength = 100;

    QString key() const { return m_key; }
    bool isExpanded() const { return m_expanded; }
    bool canExpand() const;
    QString shownText() const; // the text the value box shows now
    void toggle(); // what a tap does

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void copyValue();
    void refresh();

    QString m_key;
    QString m_valueText;
    bool m_encrypted;
    bool m_expanded = false;
    QLabel *m_value = nullptr;
    QLabel *m_more = nullptr;
};

class CachedDataDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CachedDataDialog)

public:
    CachedDataDialog(QMap<QString, QJsonValue> preferences, QMap<QString, QString> secure, QWidget *parent = nullptr);

    static constexpr qsizetype kValueLimit = 500;

    void setSearchText(const QString &text);
    QString searchText() const { return m_search; }
    // The items shown now in the tab (0: preferences, 1: encrypted), in order.
    QList<CacheDataItem *> shownItems(int tab) const;

private:
    // A value's display text: "null" for an absent one, the text form of a non-text, a text of
    // up to 500 characters as it is, else its first 500 followed by "... (<length> chars)".
    static QString _formatValue(const QJsonValue &value);
    void rebuild();
    void fillList(QVBoxLayout *list, const QStringList &keys, bool encrypted);
    QStringList passingKeys(const QStringList &keys) const;

    QMap<QString, QString> m_preferenceTexts; // masked, formatted
    QStringList m_secureKeys; // the encrypted values are not kept
    QString m_search;
    QLineEdit *m_searchField = nullptr;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_lists[2] = { nullptr, nullptr };
};
