#pragma once
// The frame of a back-office page: a title bar (back button when the navigator can go back,
// the title, the page's own action buttons, the full-screen menu button) over the page's body.
// Screens create one as their only child layout item and put their content in body().
#include <QPointer>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

class PageScaffold final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageScaffold)

public:
    struct Options
    {
        bool showBack = true; // shown only while the navigator has a page to go back to
        bool showMenu = true; // the full-screen menu button (at the right end unless placed leading)
    };

    explicit PageScaffold(const QString &title, QWidget *parent = nullptr);
    PageScaffold(const QString &title, Options options, QWidget *parent = nullptr);

    // A scaffold made `page`'s only content, in a layout without margins.
    static PageScaffold *fill(QWidget *page, const QString &title);
    static PageScaffold *fill(QWidget *page, const QString &title, Options options);

    void setTitle(const QString &title);
    // Recolours the title bar with a tone of the theme ("light", "danger"; empty: blue).
    void setBarTone(const QString &tone);
    QString title() const;
    // Adds a tool button (icon by Material name, tool tip) left of the menu button.
    QToolButton *addAction(const QString &iconName, const QString &toolTip);
    // Adds a widget of the page's own (a small spinner) where the tool buttons go.
    void addActionWidget(QWidget *widget);
    // Adds a tool button at the bar's leading end, before the back button and the title, in an
    // area of `areaWidth` pixels (0: as wide as the button).
    QToolButton *addLeadingAction(const QString &iconName, const QString &toolTip, int areaWidth = 0);
    // Moves the full-screen menu button from the right end into the leading area in the same way,
    // in place of the back button, which the bar then no longer shows.
    void placeMenuLeading(int areaWidth = 0);
    // The page's content area (a plain widget with a vertical layout and page margins).
    QWidget *body() const { return m_body; }
    QVBoxLayout *bodyLayout() const;

    // A form page's content: a frameless scroll area added to the body with `stretch`, over a
    // widget whose column spaces its items by the theme's large gap.
    struct Column
    {
        QWidget *content = nullptr;
        QVBoxLayout *layout = nullptr;
        QScrollArea *scroll = nullptr;
    };
    Column addScrollingColumn(int stretch = 0);
    // The same scrolling column in `parent`, for the caller to place.
    static Column scrollingColumn(QWidget *parent);

    QToolButton *menuButton() const { return m_menu; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateBackButton();
    // A new area of the bar's leading end (`areaWidth` pixels, 0: as wide as what it holds) holding
    // `button` (centred in an area wider than it).
    void addLeading(QToolButton *button, int areaWidth);

    Options m_options;
    QWidget *m_bar = nullptr;
    QLabel *m_title = nullptr;
    QHBoxLayout *m_row = nullptr;
    QHBoxLayout *m_actions = nullptr;
    int m_leadingCount = 0;
    QToolButton *m_back = nullptr;
    QToolButton *m_menu = nullptr;
    QWidget *m_body = nullptr;
};
