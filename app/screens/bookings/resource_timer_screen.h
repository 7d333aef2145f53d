#pragma once
// The resource timer ("/resource-timer"): a grid of the active resources, six a row; a tap starts
// a resource's timer or stops it, and a stop bills the hours of its service product into the
// sale and goes to the selling screen. Needs an open shift. A view over ResourceTimerState.
#include "providers/bookings/resource_timer_state.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QFrame;
class QGridLayout;
class QLabel;
class QStackedWidget;

namespace core {
class AppScope;
}

class ResourceTimerScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResourceTimerScreen)

public:
    explicit ResourceTimerScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ResourceTimerScreen() override;

    ResourceTimerState &state() { return m_state; }
    // The tiles shown, in list order (named "resourceTile").

    QCoro::Task<void> tapResource(Resource resource);

private:
    struct Tile
    {
        qint64 id = 0;
        QFrame *frame = nullptr;
        QLabel *icon = nullptr;
        QLabel *elapsed = nullptr;
        QFrame *badge = nullptr;
        QLabel *badgeText = nullptr;
    };

    QCoro::Task<void> opening();
    QCoro::Task<void> askForShift();
    void refresh();
    void rebuildTiles();
    void paintTile(Tile &tile, const Resource &resource);
    void showOutcome(const ResourceTimerState::TimerOutcome &outcome);

    ResourceTimerState m_state;
    QStackedWidget *m_faces = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<Tile> m_tiles;
    QList<Resource> m_shown;
};
