/*
 * Keeps one key across the attempts of an action: begin() reuses or makes it, and the way the
 * attempt ends decides whether it survives.
 */
#include "providers/shared/action_key.h"

#include "services/api/write_answer.h"

#include <QUuid>

QString ActionKey::begin()
{
    // Must be noted before a key is made, because notSent() uses it to tell a kept key from a
    // fresh one.
    m_heldBefore = !m_key.isEmpty();
    if (m_key.isEmpty())
        m_key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_running = true;
    return m_key;
}

void ActionKey::succeeded()
{
    m_running = false;
    m_key.clear();
}

void ActionKey::failed(const std::exception_ptr &failure)
{
    m_running = false;
    if (writeAnswerOf(failure) == WriteAnswer::Refused)
        m_key.clear();
}

void ActionKey::notSent()
{
    m_running = false;
    if (!m_heldBefore)
        m_key.clear();
}

void ActionKey::adopt(QString key)
{
    if (!m_running)
        m_key = std::move(key);
}
