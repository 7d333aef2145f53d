#pragma once
// What the dot-matrix settings page decides: the working layout of the shop's pre-printed form
// (loaded from the shop setting "dotmatrix_config", changed by the three tabs, written back only
// by a save), the boxes of the visual editor and where a drop puts them, the rules of the manual
// fields, the form picture shown under the editor and its opacity. A failed load keeps the page
// from saving, so the built-in layout never overwrites the shop's stored one. Owned by the page;
// lives as long as it.
#include "core/change_notifier.h"
#include "core/test_access.h"
#include "models/dotmatrix/dot_matrix_config.h"
#include "providers/shared/outcome.h"
#include "services/settings/shop_setting_service.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

class SettingsProvider;

class DotMatrixSettingsState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DotMatrixSettingsState)

public:
    // What a box's own offsets are measured from.
    enum class Origin { bill, customer, page, footer };

    // One movable box of the visual editor.
    struct Section
    {
        QString label;
        QString xKey;
        QString yKey;
        Origin origin = Origin::page;
        QSizeF size;
        QColor tint; // at 30 % opacity
        QStringList preview; // sample lines; the "Body" box shows its table instead
        bool redPreview = false;
    };

    // One line of the Manual tab: a heading, a subheading, an X/Y row, a single "Width" row or
    // the grey note under a row.
    struct ManualRow
    {
        enum class Kind { heading, subheading, position, single, note };
        Kind kind = Kind::heading;
        QString label;
        QString xKey; // the single row's key
        QString yKey;
    };

    // One switch of the Visibility tab; a non-empty heading opens a group.
    struct SwitchRow
    {
        QString heading;
        QString flag;
        QString title;
        QString subtitle;
    };

    // `shop`: the application's settings holder, reloaded after a save so that the documents
    // printed next follow the new layout; may be missing in a test.
    explicit DotMatrixSettingsState(QPointer<SettingsProvider> shop = {}, QObject *parent = nullptr);

    static const QList<Section> &sections();
    static const QList<ManualRow> &manualRows();
    static const QList<SwitchRow> &switchRows();
    static constexpr double kPageWidth = 595;
    static constexpr double kPageHeight = 842;

    const DotMatrixConfig &config() const { return m_config; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    // The load's failure for the page to show; while it is set nothing can be saved.
    const QString &loadError() const { return m_loadError; }
    bool canSave() const { return !m_loading && !m_saving && m_loadError.isEmpty(); }

    // ---- The layout's values by key (the JSON keys of DotMatrixConfig)
    static double number(const DotMatrixConfig &config, const QString &key);
    static bool flag(const DotMatrixConfig &config, const QString &key);
    void setFlag(const QString &key, bool on);
    void resetToDefault();

    // ---- The visual editor
    // The page point the box's offsets are added to, and the box's top-left on the page.
    static QPointF sectionOrigin(const DotMatrixConfig &config, int section);
    static QPointF sectionPosition(const DotMatrixConfig &config, int section);
    // The layout with the box's two keys set for its top-left dropped at `page`: offsets from the
    // box's origin to the nearest hundredth; every other key as it was.
    static DotMatrixConfig dropped(const DotMatrixConfig &config, int section, QPointF page);
    void dropSection(int section, QPointF page);
    // "(25.00, 25.00)".
    static QString positionText(QPointF position);

    const std::optional<QString> &backgroundPath() const { return m_background; }
    double backgroundOpacity() const { return m_opacity; }
    void setBackgroundPath(std::optional<QString> path);
    // Kept between 0.1 and 1.0, in tenths.
    void setBackgroundOpacity(double opacity);
    // "30%".
    static QString opacityText(double opacity);

    // ---- The Manual tab's fields
    // The shortest decimal form with at least one digit after the point: 20 → "20.0".
    static QString fieldText(double value);
    // The longest beginning of an X or Y field's text of the form -?digits(.digits{0,2})?.
    static QString cutSigned(const QString &text);
    // The same for a single field: digits, then an optional point and at most two digits.
    static QString cutUnsigned(const QString &text);
    // An edit of the field of `key`: the text it keeps (cut as above). A text that reads as a
    // number writes it, with the other value of its row as the layout holds it; one that does
    // not ("", "-", ".") leaves the key as it was.
    QString editField(const QString &key, const QString &text);

    // ---- Loading and saving
    // Reads the stored layout; a setting that does not exist yet or is empty gives the default
    // layout, unreadable text the default layout and a console line; a failed request sets
    // loadError().
    QCoro::Task<void> loadConfig();
    // Writes the working layout as it is when the save starts; refused (neither ok nor a message)
    // while loading, saving or after a failed load. A failure's message is its text.
    QCoro::Task<Outcome> saveConfig();

private:
    friend struct testseam::Access<DotMatrixSettingsState>;

    // The value to the nearest hundredth, halves away from zero (−12.5 hundredths → −13).
    static double _roundToDecimal(double value);

    void replace(DotMatrixConfig config);

    QPointer<SettingsProvider> m_shop;
    ShopSettingService m_service;
    DotMatrixConfig m_config = DotMatrixConfig::defaultConfig();
    bool m_loading = true;
    bool m_saving = false;
    QString m_loadError;
    std::optional<QString> m_background;
    double m_opacity = 0.3;
};
