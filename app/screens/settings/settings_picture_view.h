#pragma once
// The picture area of the settings page's logo and customer display cards: a picture fetched
// from an address or decoded from picked bytes, scaled to fit a frame, with a progress indicator
// while it loads and a fallback icon and text when it cannot be shown. Owned by its card.
#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QStackedLayout;

class SettingsPictureView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsPictureView)

public:
    enum class State { Empty, Loading, Shown, Failed };
    Q_ENUM(State)

    explicit SettingsPictureView(QWidget *parent = nullptr);
    ~SettingsPictureView() override;

    // The frame the picture is scaled into and the tone of its border: "" (a light grey line),
    // "muted" (grey), "primary" or "warning" (a thicker line of that colour, for a new picture).
    void setFrame(QSize size, const QString &borderTone = QString());
    // Fetches the picture at `url` (a full address); the fallback shows when it fails.
    void showAddress(const QString &url);
    // Decodes picked bytes; the fallback shows when they are not a picture.
    void showBytes(const QByteArray &bytes);
    // The progress indicator alone (an upload or a deletion runs).
    void showBusy();
    void clear();
    // The fallback: a Material icon and an optional text under it.
    void setFallback(const QString &iconName, const QString &text);

    State state() const { return m_state; }
    QString address() const { return m_address; }
    QPixmap picture() const { return m_picture; }

Q_SIGNALS:
    void stateChanged(SettingsPictureView::State state);

private:
    void setState(State state);
    void dropFetch();
    void showPicture(const QPixmap &picture);
    // Fetches through the REST transport (its redirect rule and size limit, no token); `ticket`
    // is the fetch's m_fetch, gone or replaced when the fetch no longer matters.
    QCoro::Task<void> fetch(QString url, QPointer<QObject> ticket);
    void onFetched(const QByteArray *bytes);

    State m_state = State::Empty;
    QString m_address;
    QByteArray m_bytes; // the picked bytes shown; null while showing an address
    QPixmap m_picture;
    bool m_failed = false;
    QSize m_frame { 200, 200 };
    std::unique_ptr<QObject> m_fetch; // the fetch under way; destroying it cancels the request
    QStackedLayout *m_pages = nullptr;
    QLabel *m_image = nullptr;
    QLabel *m_fallbackIcon = nullptr;
    QLabel *m_fallbackText = nullptr;
    QWidget *m_fallback = nullptr;
    QWidget *m_empty = nullptr;
};
