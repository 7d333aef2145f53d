#pragma once
// The body of the counter screen under its bar: wider than high, the product grid, the cart
// panel and the tool column side by side (4 : 3 : 3); higher than wide, a column of the
// collapsible product section, the cart filling the rest and the collapsible tool section. The
// sections start collapsed each time the screen opens and keep their state across turns of the
// screen. Owned by the counter screen.
#include <QWidget>

class CollapsibleSection;
class QBoxLayout;
class QLabel;
class QPropertyAnimation;

class CounterBody final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CounterBody)

public:
    static constexpr int kHeaderHeight = 50;
    static constexpr int kProductSectionHeight = 400;
    static constexpr int kToolSectionHeight = 500;

    CounterBody(QWidget *grid, QWidget *cart, QWidget *tools, QWidget *parent = nullptr);

    bool isPortrait() const { return m_portrait; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QBoxLayout *m_layout = nullptr;
    QWidget *m_cart = nullptr;
    CollapsibleSection *m_productSection = nullptr;
    CollapsibleSection *m_toolSection = nullptr;
    bool m_portrait = false;
    bool m_arranged = false;
};

// A section with a 50-pixel header (arrow, bold title, "ซ่อน" or "แสดง") that a tap anywhere
// flips between its expanded height and the header alone, animated over 300 ms. Without its
// header (the wide layout) it is a plain holder of its content.
class CollapsibleSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CollapsibleSection)

public:
    // `upWhenExpanded`: the arrow points up while expanded (down while collapsed), or the reverse.
    CollapsibleSection(
        const QString &title, int expandedHeight, bool upWhenExpanded, QWidget *content, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!m_expanded); }
    // Shows the header and limits the height (portrait), or neither.
    void setCollapsible(bool collapsible);
    QString stateText() const;
    QString arrowName() const;
    // The height the section is heading for.
    int targetHeight() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redrawHeader();
    void animateTo(int height, bool animated);

    QWidget *m_header = nullptr;
    QLabel *m_arrow = nullptr;
    QLabel *m_state = nullptr;
    QWidget *m_content = nullptr;
    QPropertyAnimation *m_animation = nullptr;
    int m_expandedHeight;
    bool m_upWhenExpanded;
    bool m_expanded = false;
    bool m_collapsible = false;
};
