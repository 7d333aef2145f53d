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
