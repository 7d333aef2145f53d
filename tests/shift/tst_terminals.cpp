// The terminal screens' side of "/pos-terminals" over real HTTP: the paged list, the form's body
// sent unchanged, a refused delete worded with its related records, and the holder's list that
// survives a failed load; the form's checks and body, and the list's search over its page.
#include "shift_test_support.h"

#include "providers/terminals/pos_terminal_provider.h"
#include "providers/terminals/terminal_form_state.h"
#include "providers/terminals/terminal_list_state.h"
#include "services/api/api_exceptions.h"
#include "services/terminals/terminal_service.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace shifttest;

class TstTerminals final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_world = std::make_unique<ScriptedWorld>(u"tok-terminals"_qs); }
    void cleanup() { m_world.reset(); }

    void pagedList()
    {
        m_world->server.respondJson("GET", "/api/pos-terminals", 200,
            envelope(QJsonObject {
                { u"data"_qs, QJsonArray { terminalJson(1, u"POS-01"_qs), terminalJson(2, u"POS-02"_qs) } },
                { u"pagination"_qs,
                    QJsonObject { { u"current_page"_qs, 2 }, { u"total"_qs, 12 }, { u"total_pages"_qs, 2 } } } }));
        TerminalService service;
        const auto page = run(service.getPOSTerminals(2, 10));
        QVERIFY2(page.value, qPrintable(page.failureText()));
        QCOMPARE(page.value->data().size(), 2);
        QCOMPARE(page.value->pagination().total(), 12);
        QCOMPARE(m_world->server.lastRequest().rawQuery, QByteArray("page=2&per_page=10"));

        m_world->server.respondJson("GET", "/api/pos-terminals", 200,
            envelope(QJsonObject {
                { u"data"_qs, QJsonArray { terminalJson(1, u"POS-01"_qs), QJsonObject { { u"id"_qs, 2 } } } },
                { u"pagination"_qs, QJsonObject {} } }));
        QVERIFY(run(service.getPOSTerminals(1, 10)).failedWith<AppError>());
    }

    void formBodiesAndDelete()
    {
        const QJsonObject body { { u"name"_qs, u"POS-03"_qs }, { u"description"_qs, QJsonValue::Null },
            { u"stock_location_id"_qs, 1 }, { u"printer_name"_qs, QJsonValue::Null }, { u"is_active"_qs, false } };
        m_world->server.respondJson("POST", "/api/pos-terminals", 201, envelope(terminalJson(3, u"POS-03"_qs)));
        m_world->server.respondJson("PUT", "/api/pos-terminals/3", 200, envelope(terminalJson(3, u"POS-03"_qs)));
        POSTerminalProvider provider;
        QCOMPARE(run(provider.createTerminal(body)).value->name(), u"POS-03"_qs);
        QCOMPARE(m_world->server.lastRequest().jsonObject(), body);
        QVERIFY(run(provider.updateTerminal(3, body)).value);
        QCOMPARE(m_world->server.lastRequest().method, u"PUT"_qs);
        QVERIFY(provider.terminals().isEmpty()); // changes leave the list to the next load

        m_world->server.respondJson("POST", "/api/pos-terminals", 400,
            QJsonObject { { u"success"_qs, false }, { u"error_code"_qs, u"VALIDATION_ERROR"_qs },
                { u"message"_qs, u"ข้อมูลไม่ถูกต้อง"_qs },
                { u"errors"_qs, QJsonObject { { u"name"_qs, QJsonArray { u"ชื่อซ้ำ"_qs } } } } });
        QVERIFY(run(provider.createTerminal(body)).failedWith<ValidationException>());

        m_world->server.respondJson("DELETE", "/api/pos-terminals/3", 409,
            QJsonObject { { u"success"_qs, false }, { u"message"_qs, u"ลบไม่ได้"_qs },
                { u"related_records"_qs, QJsonArray { u"กะ 2 รายการ"_qs, u"ผู้ใช้ 1 รายการ"_qs } } });
        const auto refused = run(provider.deleteTerminal(3));
        QVERIFY(refused.failedWith<AppError>());
        QVERIFY2(refused.failureText().contains(u"ลบไม่ได้\nข้อมูลที่เกี่ยวข้อง: กะ 2 รายการ, ผู้ใช้ 1 รายการ"),
            qPrintable(refused.failureText()));
        m_world->server.respondJson("DELETE", "/api/pos-terminals/3", 200, QJsonObject { { u"success"_qs, true } });
        QVERIFY(run(provider.deleteTerminal(3)).value);
    }

    void failedLoadKeepsTheList()
    {
        m_world->server.respondJson("GET", "/api/pos-terminals/all", 200,
            envelope(QJsonArray { terminalJson(1, u"POS-01"_qs), terminalJson(2, u"POS-02"_qs) }));
        POSTerminalProvider provider;
        QSignalSpy changed(&provider, &POSTerminalProvider::changed);
        QVERIFY(run(provider.loadTerminals()).value);
        QCOMPARE(provider.terminals().size(), 2);
        QCOMPARE(m_world->server.lastRequest().rawQuery, QByteArray());
        m_world->server.respondJson("GET", "/api/pos-terminals/all", 503, QJsonObject { { u"message"_qs, u"x"_qs } });
        QVERIFY(run(provider.loadTerminals()).value); // never fails towards the caller
        QCOMPARE(provider.terminals().size(), 2);
        QVERIFY(changed.size() >= 4);
    }

    void formChecksAndBody()
    {
        const struct
        {
            QString name;
            std::optional<QString> error;
        } names[] = { { QString(), u"กรุณากรอกชื่อจุดขาย"_qs }, { u"   "_qs, u"กรุณากรอกชื่อจุดขาย"_qs },
            { u" a "_qs, u"ชื่อจุดขายต้องมีอย่างน้อย 2 ตัวอักษร"_qs }, { u" ab "_qs, std::nullopt } };
        for (const auto &row : names)
            QCOMPARE(TerminalFormState::nameError(row.name), row.error);
        QCOMPARE(TerminalFormState::locationError(std::nullopt), std::optional<QString>(u"กรุณาเลือกคลังสินค้า"_qs));

        // Texts trimmed; an empty description or printer name goes as null, never "".
        QCOMPARE(TerminalFormState::body({ u" ab "_qs, u"   "_qs, qint64(2), QString(), false }),
            (QJsonObject { { u"name"_qs, u"ab"_qs }, { u"description"_qs, QJsonValue::Null },
                { u"stock_location_id"_qs, 2 }, { u"printer_name"_qs, QJsonValue::Null },
                { u"is_active"_qs, false } }));
        const QJsonObject filled
            = TerminalFormState::body({ u"ab"_qs, u" หน้าร้าน "_qs, qint64(1), u" EPSON "_qs, true });
        QCOMPARE(filled.value(u"description"_qs), QJsonValue(u"หน้าร้าน"_qs));
        QCOMPARE(filled.value(u"printer_name"_qs), QJsonValue(u"EPSON"_qs));
    }

    void searchNarrowsTheFetchedPage()
    {
        QJsonObject kitchen = terminalJson(2, u"Kitchen"_qs);
        kitchen.insert(u"description"_qs, u"ครัว POS"_qs);
        m_world->server.respondJson("GET", "/api/pos-terminals", 200,
            envelope(QJsonObject { { u"data"_qs, QJsonArray { terminalJson(1, u"POS-01"_qs), kitchen } },
                { u"pagination"_qs,
                    QJsonObject { { u"current_page"_qs, 2 }, { u"total"_qs, 12 }, { u"total_pages"_qs, 2 } } } }));
        POSTerminalProvider provider;
        TerminalListState state(provider);
        state.list().setPage(2);
        state.setSearchText(u"pos"_qs);
        QCOMPARE(run(state.load()).value, std::optional(PagedListBase::Reply::shown));
        QCOMPARE(m_world->server.lastRequest().rawQuery, QByteArray("page=2&per_page=10"));
        QCOMPARE(state.shown().size(), 2); // the name of one, the description of the other
        state.setSearchText(u"KITCH"_qs);
        QCOMPARE(state.shown().size(), 1);
        state.setSearchText(u"nothing"_qs);
        QVERIFY(state.shown().isEmpty());
        // The totals stay the server's, and the page is kept.
        QCOMPARE(state.list().totalRecords(), 12);
        QCOMPARE(state.list().page(), 2);

        m_world->server.respondJson("GET", "/api/pos-terminals", 500, QJsonObject { { u"message"_qs, u"ล่ม"_qs } });
        QCOMPARE(run(state.load()).value, std::optional(PagedListBase::Reply::failed));
        QVERIFY(state.list().records().isEmpty());
        QVERIFY2(state.list().error()->startsWith(u"เกิดข้อผิดพลาดในการโหลดข้อมูล: "_qs), qPrintable(*state.list().error()));
    }

private:
    std::unique_ptr<ScriptedWorld> m_world;
};

QTEST_GUILESS_MAIN(TstTerminals)
#include "tst_terminals.moc"
