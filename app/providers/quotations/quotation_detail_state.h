#pragma once
// The quotation a detail page shows, read from the server each time the page asks: loading, the
// failure's text, and the quotation once read; whether a document is being made of it. Owned by
// the page; an answer after it is gone touches nothing.
#include "core/change_notifier.h"
#include "models/quotations/quotation.h"
#include "services/quotations/quotation_service.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class QuotationDetailState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuotationDetailState)

public:
    explicit QuotationDetailState(qint64 id, QObject *parent = nullptr);

    qint64 id() const { return m_id; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorMessage() const { return m_error; }
    const std::optional<Quotation> &quotation() const { return m_quotation; }
    bool isPrinting() const { return m_printing; }
    // A document starts (refused without a quotation or while another is made) or ends.
    bool startPrinting();
    void endPrinting() { m_printing = false; }

    // Reads the quotation: loading from the call on; true when it was read, false on a failure
    // (its text in errorMessage) or when the state went meanwhile.
    QCoro::Task<bool> load();

private:
    qint64 m_id = 0;
    QuotationService m_service;
    bool m_loading = true;
    bool m_printing = false;
    std::optional<QString> m_error;
    std::optional<Quotation> m_quotation;
};
