// Shapes the coroutine rule must report (lines marked "caught") and shapes it must let pass. Read
// by scripts/check-coroutine-patterns --self-test; never compiled.

QCoro::Task<void> Scale::send(int i)
{
    co_await QCoro::sleepFor(i == 0 ? kShort : kLong); // caught
    const auto pause = i == 0 ? kShort : kLong;
    co_await QCoro::sleepFor(pause);
    co_await (i == 0 ? first() : second()); // caught
    if (co_await ready() && i > 0 ? true : false)
        co_return;
}

QCoro::Task<bool> Screen::choose(QString name)
{
    const bool found = co_await Chooser::choose(name, [this] { showSnack(); }); // caught
    const std::function<void()> before = [this] { showSnack(); };
    co_return co_await Chooser::choose(name, before);
}

QCoro::Task<QStringList> Recorder::names()
{
    co_return m_names; // caught
}

QCoro::Task<bool> Selector::ask()
{
    if (m_answer)
        co_return *m_answer; // caught
    const QString text = QStringLiteral("a ? b : c"); // a question mark in a text is no conditional
    co_await show(text, u'?');
    co_await show(m_names[0], 1'000);
    co_return m_names.isEmpty();
}

QCoro::Task<void> Form::load(qint64 id)
{
    if (const std::optional<QString> phone = co_await setting(QStringLiteral("shop_phone"))) // caught
        m_phone = *phone;
    if (std::optional<Product> updated { co_await put(id) }) // caught
        m_product = *updated;
    if (auto [found, name] = co_await lookUp(id); found) // caught
        m_name = name;
    if (const std::optional<QList<StockLocationRecord>> locations
        = co_await StockLocationCatalogue::locationsOfProduct(m_productId, m_warehouseId, m_includeEmpty)) // caught
        m_locations = *locations;
    if (m_ready; const QList<Row> *rows = co_await cached(id)) // caught
        m_rows = *rows;
    const std::optional<QString> rate = co_await setting(QStringLiteral("vat_rate"));
    if (rate)
        m_rate = *rate;
    if (!co_await ready()) // a plain awaited condition is left to review
        co_return;
    if (m_count == co_await count() || m_total >= co_await total())
        co_return;
    if (const bool shown = m_shown; shown)
        co_await show(id);
    if (Form::s_last = co_await latest(); Form::s_last)
        co_return;
}
