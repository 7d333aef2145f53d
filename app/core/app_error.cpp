/*
 * Stores a failure's text twice, as QString and UTF-8.
 */
#include "core/app_error.h"

// m_utf8 converts m_message, as `message` is moved-from; m_message must stay declared first.
AppError::AppError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}
