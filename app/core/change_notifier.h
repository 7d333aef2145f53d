#pragma once
// Base of every state holder: one `changed()` signal that screens listen to and rebuild on.
#include <QObject>

namespace core {

class ChangeNotifier : public QObject
{
    Q_OBJECT
public:
    explicit ChangeNotifier(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    void notifyListeners() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

} // namespace core
