#pragma once
// A one-line label for a figure or name in a column of fixed width: it shows as much of its text
// as fits, cut with an ellipsis, and the whole text as its tooltip while it is cut. It may shrink
// below its text's width, so one long value never widens its row or its neighbours. Owned by its
// parent.
#include <QLabel>

class ElidedLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedLabel)

public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    // The whole text (text() is what is shown).
    QString fullText() const { return m_full; }
    void setFullText(const QString &text);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();

    QString m_full;
};
