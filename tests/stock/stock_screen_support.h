#pragma once
// What the stock document screen tests share: the stand-in shop with its fixtures (a raw
// material, a product whose name and barcode only hold a scanned code, a second location), the
// signed-in program, and small steps (scan a code, answer a question, find a shown dialog).
#include "../auth/auth_test_support.h"
#include "../common/question_buttons.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../common/whole_program.h"
#include "resource_sql.h"
#include "standin_server.h"
#include "widgets/question_dialog.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

namespace stocktest {

using namespace Qt::StringLiterals;

// Runs `sql` on the shop's database; false when it fails.
inline bool exec(const standin::StandinServer &shop, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(shop.database());
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

inline qint64 defaultLocation(const standin::StandinServer &shop)
{
    return standintest::cell(shop, u"SELECT id FROM stock_locations WHERE is_default = 1"_s).toLongLong();
}

// A product of `type` with `stock` pieces at the default location; its id.
inline qint64 addProduct(
    const standin::StandinServer &shop, const QString &name, const QString &barcode, int type, double stock)
{
    const QString now = standin::ResourceSql::nowText();
    exec(shop,
        u"INSERT INTO products (name, barcode, price, cost, category_id, product_type, stock_quantity, created_at,"
        " updated_at) VALUES (?, ?, 12, 8, 1, ?, ?, ?, ?)"_s,
        { name, barcode, type, stock, now, now });
    const qint64 id = standintest::cell(shop, u"SELECT id FROM products WHERE barcode = ?"_s, { barcode }).toLongLong();
    exec(shop,
        u"INSERT INTO location_stock (stock_location_id, product_id, quantity, updated_at) VALUES (?, ?, ?, ?)"_s,
        { defaultLocation(shop), id, stock, now });
    return id;
}

inline qint64 addLocation(const standin::StandinServer &shop, const QString &name)
{
    const QString now = standin::ResourceSql::nowText();
    exec(shop,
        u"INSERT INTO stock_locations (name, is_default, is_active, created_at, updated_at) VALUES (?, 0, 1, ?, ?)"_s,
        { name, now, now });
    return standintest::cell(shop, u"SELECT id FROM stock_locations WHERE name = ?"_s, { name }).toLongLong();
}

inline double stockAt(const standin::StandinServer &shop, qint64 location, qint64 product)
{
    return standintest::cell(shop,
        u"SELECT COALESCE((SELECT quantity FROM location_stock WHERE stock_location_id = ? AND product_id = ?), 0)"_s,
        { location, product })
        .toDouble();
}

inline double totalOf(const standin::StandinServer &shop, qint64 product)
{
    return standintest::cell(shop, u"SELECT stock_quantity FROM products WHERE id = ?"_s, { product }).toDouble();
}

// Types the code into a scanner field and ends it with Enter, as a keyboard-wedge scanner does.
inline void scanInto(QLineEdit *field, const QString &code)
{
    field->setFocus();
    field->setText(code);
    QTest::keyClick(field, Qt::Key_Return);
}

// Answers the shown question with its confirming button (or its cancel button).
inline void answerQuestion(QWidget &window, const QString &name, bool yes)
{
    QuestionDialog *question = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((question = programtest::shownDialog<QuestionDialog>(window, name)), 10000);
    QTest::mouseClick(yes ? question->confirmButton() : testseam::cancelOf(question), Qt::LeftButton);
}

} // namespace stocktest
