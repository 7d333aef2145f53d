/*
 * Builds server answers as JSON text in memory, with the varying fields computed from each
 * record's index rather than at random. The full catalogue and the product page share one record
 * writer and differ in their envelope: the first puts the list straight under "data", the second
 * nests it there beside the pagination. The sales page writes its own records into that same paged
 * envelope. Brackets opened by one function are often closed further down or by its caller, so a
 * change to one piece must keep the whole text balanced.
 */
#pragma once
// Server answers of the benchmarks, in the shop server's own shape: the whole catalogue, a page
// of products and a page of sales, each made of `count` records (about 750 bytes a product).
#include <cstdio>
#include <string>

namespace benchanswers {

// The product writer indexes this with i % 10, so the list must keep at least ten words.
inline const char *const kWords[]
    = { "Coke", "Pepsi", "Water", "Chips", "Noodle", "Rice", "Soap", "Milk", "Tea", "Beer" };

// `count` products as a JSON list's entries: the keys the counter does not keep (sku, stock,
// unit, the price entries' product id) included.
inline void appendProducts(std::string &body, int count)
{
    // Must hold the longest record: snprintf returns the untruncated length, and that length is
    // what gets appended.
    char buffer[2048];
    const char *stamp = "2024-01-01T08:00:00.000Z";
    for (int i = 0; i < count; ++i) {
        const int id = i + 1;
        const int category = 1 + i % 20;
        // Repeats only after 500 products: i = 0 gives 10.00 and i = 7 gives 17.75.
        const double price = 10.0 + i % 500 + (i % 4) * 0.25;
        // The comma goes before each record but the first, so the caller must have just opened the
        // list. The barcode counts from i and the SKU from id: the first product has id 1, barcode
        // 8850000000000 and SKU-1. One product in fifty is inactive, starting with the first.
        int n = std::snprintf(buffer, sizeof buffer,
            R"(%s{"id":%d,"name":"%s %d สินค้า","barcode":"885%010d","sku":"SKU-%d","price":%.2f,"cost":%.2f,)"
            R"("min_stock":0,"max_stock":null,"use_tax":true,"category_id":%d,"category_name":"หมวด %d","user_id":1,)"
            R"("description":null,"image_url":null,"is_active":%s,"product_type":1,"has_bom":false,)"
            R"("has_package":false,"is_weight":false,"is_serial":false,"product_group_id":null,)"
            R"("stock_quantity":%d.0,"unit":"ชิ้น","created_at":"%s","updated_at":"%s","pricelist_prices":[)",
            i == 0 ? "" : ",", id, kWords[i % 10], id, i, id, price, 6.5 + i % 300, category, category,
            i % 50 != 0 ? "true" : "false", i % 1000, stamp, stamp);
        body.append(buffer, std::size_t(n));
        for (int list = 1; list <= 2; ++list) {
            // Entry ids stay unique across products: i = 0 gets 1 and 2, i = 1 gets 3 and 4. Each
            // list is one cheaper than the one before, so a price of 17.75 gives 16.75 and 15.75.
            n = std::snprintf(buffer, sizeof buffer,
                R"(%s{"id":%d,"product_id":%d,"pricelist_id":%d,"pricelist_name":"ราคา %d","price":%.2f,)"
                R"("created_at":"%s","updated_at":"%s"})",
                list == 1 ? "" : ",", i * 2 + list, id, list, list, price - list, stamp, stamp);
            body.append(buffer, std::size_t(n));
        }
        body.append("]}");
    }
}

// The answer of "/api/products/all".
inline std::string catalogueAnswer(int count)
{
    std::string body = R"({"success":true,"message":"ok","data":[)";
    // Reserving up front saves repeated copying of a growing text. The count must not be negative,
    // as the cast would turn it into a huge size.
    body.reserve(std::size_t(count) * 800 + 64);
    appendProducts(body, count);
    body.append("]}");
    return body;
}

inline std::string pagination(int count)
{
    // A bare member without outer braces, for the caller to place inside its own object. It
    // describes a single full page with has_next false, whatever the count.
    return R"("pagination":{"current_page":1,"per_page":)" + std::to_string(count) + R"(,"total_pages":1,"total":)"
        + std::to_string(count) + R"(,"has_next":false,"has_prev":false})";
}

// One page of "/api/products" holding `count` products.
inline std::string productPage(int count)
{
    std::string body = R"({"success":true,"message":"ok","data":{"data":[)";
    body.reserve(std::size_t(count) * 800 + 256);
    appendProducts(body, count);
    body.append("],").append(pagination(count)).append("}}");
    return body;
}

// One page of "/api/sales" holding `count` bills of three lines each.
inline std::string salesPage(int count)
{
    std::string body = R"({"success":true,"message":"ok","data":{"data":[)";
    body.reserve(std::size_t(count) * 1000 + 256);
    char buffer[4096];
    for (int i = 0; i < count; ++i) {
        const double total = 100.0 + i % 500 + (i % 4) * 0.25;
        // Tax is taken out of the total, not added to it: 100.00 splits into 93.46 and 6.54. The
        // day stays within 1 to 28, so each date is valid in February; i = 61 gives
        // 2024-02-06T03:01.
        int n = std::snprintf(buffer, sizeof buffer,
            R"(%s{"id":%d,"bill_number":"INV20240201-%06d","subtotal":%.2f,"tax":%.2f,"total":%.2f,)"
            R"("received_amount":%.2f,"change_amount":0,"created_at":"2024-02-%02dT03:%02d:00.000Z",)"
            R"("status":"completed","user_id":3,"cashier_name":"แคชเชียร์ %d","customer_id":null,)"
            R"("customer":{"name":"ลูกค้า %d","phone":"08%08d","total_points":%d},"points_earned":1,)"
            R"("has_discount":false,"discounts":[],"is_refund":false,"remarks":null,"is_debt":false,)"
            R"("sale_note1":"หมายเหตุการขายหมายเลข %d","sale_note2":null,"items":[)",
            i == 0 ? "" : ",", i + 1, i + 1, total / 1.07, total - total / 1.07, total, total, 1 + i % 28, i % 60,
            i % 7, i % 97, i, i % 500, i);
        body.append(buffer, std::size_t(n));
        for (int line = 0; line < 3; ++line) {
            // Prices and quantities depend on the line alone, so each bill has line subtotals of
            // 10, 22 and 36, while its total comes from i.
            n = std::snprintf(buffer, sizeof buffer,
                R"(%s{"product_id":%d,"name":"%s %d สินค้า","barcode":"885%010d","price":%.2f,"quantity":%d,)"
                R"("subtotal":%.2f})",
                line == 0 ? "" : ",", 1 + (i * 3 + line) % 1000, kWords[line], i, i, 10.0 + line, 1 + line,
                (10.0 + line) * (1 + line));
            body.append(buffer, std::size_t(n));
        }
        body.append(R"(],"payments":[{"payment_method":"cash","amount":)" + std::to_string(int(total)) + "}]}");
    }
    body.append("],").append(pagination(count)).append("}}");
    return body;
}

} // namespace benchanswers
