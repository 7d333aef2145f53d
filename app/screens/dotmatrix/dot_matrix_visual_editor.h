#pragma once
// The "Visual Editor" tab of the dot-matrix settings page: a toolbar (the hint, loading or
// removing the form picture, the picture's opacity, the save button) over the page canvas. The
// picture is only a guide held by the page's state as a path; it is never stored. Owned by the
// settings page.
#include <QCoroTask>
#include <QWidget>

class DotMatrixCanvas;
class DotMatrixSettingsState;
class QLabel;
class QPushButton;
class QSlider;

class DotMatrixVisualEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DotMatrixVisualEditor)

public:
    explicit DotMatrixVisualEditor(DotMatrixSettingsState &state, QWidget *parent = nullptr);

Q_SIGNALS:
    void saveRequested();

private:
    // Asks the picture picker for the form's picture (at most 1200 pixels wide).
    QCoro::Task<void> _pickBackgroundImage();
    void _removeBackgroundImage();

    void sync();

    DotMatrixSettingsState &m_state;
    DotMatrixCanvas *m_canvas = nullptr;
    QPushButton *m_upload = nullptr;
    QPushButton *m_remove = nullptr;
    QWidget *m_opacity = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_opacityText = nullptr;
    QPushButton *m_save = nullptr;
};
