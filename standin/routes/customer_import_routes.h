#pragma once
// The shop server's "/customer-import": the empty workbook template and the import of a filled
// one, every sheet (columns name, phone, email, address, tax_id; a row whose phone number a
// customer has updates that customer, any other adds one).
namespace standin {

class StandinServer;

class CustomerImportRoutes final
{
public:
    CustomerImportRoutes() = delete;
    static void install(StandinServer &server);
};

} // namespace standin
