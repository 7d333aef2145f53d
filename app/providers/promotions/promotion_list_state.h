#pragma once
// What the promotion list decides and asks for: the face it shows and its total line from the
// application-wide PromotionProvider (the cached list, the server's first page or a search
// result), the loads, switch and delete it asks the holder for, and the texts of its cards and
// questions with the outcomes told after a change. Owned by the promotion list screen; lives as
// long as it.
#include "core/change_notifier.h"
#include "models/promotions/promotion.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class PromotionProvider;

class PromotionListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PromotionListState)

public:
    enum class Face { loading, failed, empty, rows };

    // Tells its changes whenever the holder does.
    explicit PromotionListState(PromotionProvider &provider, QObject *parent = nullptr);

    Face face() const;
    const std::optional<QString> &errorText() const;
    const QList<Promotion> &promotions() const;
    // "ทั้งหมด <n> โปรโมชั่น" ("-" for a total that is no number); none before the first load.
    std::optional<QString> totalLine() const;

    QCoro::Task<void> load();
    QCoro::Task<void> search(QString text);
    QCoro::Task<bool> toggleStatus(qint64 id);
    QCoro::Task<bool> remove(qint64 id);
    // The snack bar's text after the change, with the holder's error when it failed.
    QString toggleOutcome(bool ok, bool enabled) const;
    QString deleteOutcome(bool ok) const;

    // ---- The cards' and questions' texts
    static QString typeLabel(qint64 type); // type 8 has none of its own
    // "warning" while switched off; else by the status (any case): "success" active, "primary"
    // upcoming, "error" deleted, "neutral" expired and anything else.
    static QString statusTone(const QString &status, bool enabled);
    static QString dateRange(const Promotion &promotion); // "01/01/2025 - 31/01/2025"
    // "ปิดการใช้งาน" for an enabled promotion, "เปิดการใช้งาน" for a disabled one.
    static QString actionWord(bool enabled);
    static QString toggleQuestion(const QString &name, bool enabled);
    static QString deleteQuestion(const QString &name);
    // The success text, or the error (or a default).
    static QString toggleOutcome(bool ok, const std::optional<QString> &error, bool enabled);
    static QString deleteOutcome(bool ok, const std::optional<QString> &error);

private:
    PromotionProvider &m_provider;
};
