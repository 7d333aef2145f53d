/*
 * Shows a product's live weight in a modal window and hands back the accepted value. A
 * WeightReading does the measuring and holds the state; its change signal triggers redraw, which
 * copies that state into the widgets, while the scale provider's own signal updates only the
 * notice about a disabled scale. The buttons and the switch act on the reading and leave the
 * display to that signal. Reading starts at the end of the constructor, once everything is
 * connected, and stops when the dialog finishes or is destroyed.
 */
#include "screens/selling/weight_dialog.h"

#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "icons/custom_icons.h"
#include "providers/devices/weight_scale_provider.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/busy_indicator.h"
#include "widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QString say(const char *key)
{
    return TranslationExtension::tr(QString::fromLatin1(key));
}

// Plain text format shows a product name or error text literally, so one containing angle brackets
// is not taken for rich text.
QLabel *weightDialogPlain(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

// The scale is kept by reference and also passed to the reading, so it must outlive the dialog.
WeightDialog::WeightDialog(WeightScaleProvider &scale, const QString &productName, QWidget *parent)
    : QDialog(parent)
    , m_scale(scale)
    , m_reading(scale)
{
    setObjectName(QStringLiteral("weightDialog"));
    setModal(true);
    setWindowTitle(say("weight_scale_reading"));
    core::DialogFrame frame(this, say("weight_scale_reading"));
    frame.setIcon(QStringLiteral("scale"), QColor(AppTheme::kPrimary), 28);
    QVBoxLayout *layout = frame.column();
    layout->setSpacing(AppTheme::kGapMedium);

    auto *content = new QWidget(this);
    content->setFixedWidth(400);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel *name = weightDialogPlain(productName, content);
    name->setObjectName(QStringLiteral("productName"));
    AppTheme::setVariant(name, QStringLiteral("subtitle"));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    column->addWidget(name);

    auto *panel = new QFrame(content);
    panel->setObjectName(QStringLiteral("weightDisplay"));
    AppTheme::setVariant(panel, QStringLiteral("panel"), QStringLiteral("info"));
    auto *panelLayout = new QVBoxLayout(panel);
    QLabel *caption = weightDialogPlain(say("current_weight"), panel);
    AppTheme::setVariant(caption, QStringLiteral("muted"));
    caption->setAlignment(Qt::AlignCenter);
    panelLayout->addWidget(caption);
    m_panel = new QStackedWidget(panel);
    m_panel->setObjectName(QStringLiteral("weightPanel"));
    // The fixed height keeps the panel steady while it switches between spinner, error and figure,
    // even when an error wraps over several lines.
    m_panel->setFixedHeight(72);
    m_spinnerView = new QWidget(m_panel);
    auto *spinnerLayout = new QHBoxLayout(m_spinnerView);
    spinnerLayout->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 60, m_spinnerView), 0, Qt::AlignCenter);
    m_error = weightDialogPlain(QString(), m_panel);
    m_error->setObjectName(QStringLiteral("weightError"));
    AppTheme::setVariant(m_error, QStringLiteral("errorBody"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_figure = weightDialogPlain(QString(), m_panel);
    m_figure->setObjectName(QStringLiteral("weightFigure"));
    m_figure->setAlignment(Qt::AlignCenter);
    m_panel->addWidget(m_spinnerView);
    m_panel->addWidget(m_error);
    m_panel->addWidget(m_figure);
    panelLayout->addWidget(m_panel);
    column->addWidget(panel);

    auto *autoRow = new QHBoxLayout;
    autoRow->addStretch(1);
    m_autoIcon = new QLabel(content);
    autoRow->addWidget(m_autoIcon);
    m_autoLabel = weightDialogPlain(QString(), content);
    m_autoLabel->setObjectName(QStringLiteral("autoReadingLabel"));
    autoRow->addWidget(m_autoLabel);
    m_autoSwitch = new ToggleSwitch(content);
    m_autoSwitch->setObjectName(QStringLiteral("autoReadingSwitch"));
    // The clicked signal comes from the user and not from setChecked, so redraw can set the switch
    // without toggling the reading again.
    connect(m_autoSwitch, &QAbstractButton::clicked, this, [this] { m_reading._toggleAutoRead(); });
    autoRow->addWidget(m_autoSwitch);
    autoRow->addStretch(1);
    column->addLayout(autoRow);

    m_disabled = weightDialogPlain(say("weight_scale_disabled"), content);
    m_disabled->setObjectName(QStringLiteral("scaleDisabledNotice"));
    AppTheme::setVariant(m_disabled, QStringLiteral("warning"));
    m_disabled->setAlignment(Qt::AlignCenter);
    column->addWidget(m_disabled);
    layout->addWidget(content);

    // Refresh stands at the footer's left end, cancel and OK at its right.
    frame.footer(false);
    m_refresh = frame.addAction(say("refresh"), QStringLiteral("refreshButton"), QStringLiteral("text"));
    m_refresh->setIcon(
        CustomIcons::materialIcon(QStringLiteral("refresh"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    frame.footer()->addStretch(1);
    m_cancel = frame.addCancel(say("cancel"), QStringLiteral("cancelButton"));
    m_ok = frame.addAction(say("ok"), QStringLiteral("okButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one then
    // presses itself on Enter before the dialog sees the key. Turning this off is what lets
    // keyPressEvent keep Enter from pressing them.
    m_ok->setAutoDefault(false);
    m_refresh->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    connect(m_refresh, &QPushButton::clicked, this,
        [this] { core::runDetached(m_reading._readWeight(), QStringLiteral("WeightDialog")); });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The button's enabled state dates from the last redraw, so the reading is asked again at
        // the moment of the click.
        if (!m_reading.canAccept())
            return;
        // Stored before accept, because accept emits finished, which stops the reading and lets
        // listeners ask for the result.
        m_result = m_reading.weight();
        accept();
    });
    connect(this, &QDialog::finished, &m_reading, &WeightReading::stop);
    connect(&m_reading, &core::ChangeNotifier::changed, this, &WeightDialog::redraw);
    connect(&m_scale, &core::ChangeNotifier::changed, this, &WeightDialog::redrawNotice);
    // Nothing has been signalled yet, so the first picture is drawn by hand. Starting the reading
    // comes last, so that its first change finds all widgets and connections in place.
    redraw();
    redrawNotice();
    m_reading.start();
}

// Covers a dialog destroyed without finishing, where the finished signal would not have stopped
// the reading.
WeightDialog::~WeightDialog()
{
    m_reading.stop();
}

// Picks one page in a fixed order: the spinner while reading, else the error if there is one, else
// the figure. The figure's text is refreshed even while hidden, and takes the empty style when
// there is no weight.
void WeightDialog::redraw()
{
    if (m_reading.isReading())
        m_panel->setCurrentWidget(m_spinnerView);
    else if (m_reading.error()) {
        m_error->setText(*m_reading.error());
        m_panel->setCurrentWidget(m_error);
    } else {
        m_panel->setCurrentWidget(m_figure);
    }
    m_figure->setText(m_reading.figureText());
    AppTheme::setVariant(
        m_figure, QStringLiteral("weightFigure"), m_reading.weight() ? QString() : QStringLiteral("empty"));
    const bool on = m_reading.isAutoReading();
    m_autoIcon->setPixmap(CustomIcons::materialIcon(on ? QStringLiteral("autorenew") : QStringLiteral("pause_circle"),
        AppTheme::kIconSize, QColor(on ? AppTheme::kSuccess : AppTheme::kTextHint)));
    m_autoLabel->setText(on ? say("auto_reading") : say("auto_reading_paused"));
    AppTheme::setTextColor(m_autoLabel, QColor(on ? AppTheme::kSuccessText : AppTheme::kTextHint));
    {
        // Holds back signals such as toggled while the switch is brought in line with the reading,
        // so this update is not announced as a change.
        const QSignalBlocker blocker(m_autoSwitch);
        m_autoSwitch->setChecked(on);
    }
    // Refresh is off during a reading, so the button cannot start a second one on top of it. OK
    // follows canAccept.
    m_refresh->setEnabled(!m_reading.isReading());
    m_ok->setEnabled(m_reading.canAccept());
}

// Kept apart from redraw because it depends on the scale's configuration and not on the reading.
void WeightDialog::redrawNotice()
{
    m_disabled->setVisible(!m_scale.config().enabled);
}

void WeightDialog::keyPressEvent(QKeyEvent *event)
{
    // Only the dialog's own buttons close it: Escape does not, and Enter does not press OK.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The base class would reject the dialog on Escape and click a default button on Enter.
        // Accepting the event ends it here, so it does not travel on to the parent either.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
