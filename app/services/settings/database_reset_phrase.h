#pragma once
// The phrase an administrator types to confirm wiping the shop's sales data. The page shows it,
// compares the typing with it, the client sends it as "confirm_token" and the server checks it,
// so all of them read this one constant. It is never written to the console. Plain C++ on
// purpose: the stand-in server includes it without the application's libraries.
namespace database_reset {

inline constexpr char kConfirmPhrase[] = "RESET_ALL_TRANSACTIONS";

} // namespace database_reset
