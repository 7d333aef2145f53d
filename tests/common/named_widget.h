#pragma once
// How a test reaches a widget of a screen: by its object name, as the anchors do. The widget
// must be the only one of its kind with that name under `root`; a missing or repeated name is
// reported as a test warning and gives nullptr, so the caller's QVERIFY fails at its own line.
#include <QList>
#include <QObject>
#include <QString>
#include <QtTest>

namespace testseam {

template <class W> W *named(const QObject *root, const QString &name)
{
    if (!root) {
        qWarning("named: no root to look for \"%s\" in", qPrintable(name));
        return nullptr;
    }
    const QList<W *> found = root->findChildren<W *>(name);
    if (found.size() != 1) {
        qWarning("named: %lld widgets named \"%s\" under %s", static_cast<long long>(found.size()), qPrintable(name),
            root->metaObject()->className());
        return nullptr;
    }
    return found.first();
}

// The shown dialog of that type (and name, when given) among the children of `root`: a dialog
// closed a moment ago may still wait for its deletion beside a new one.
template <class Dialog> Dialog *shownDialog(const QObject &root, const QString &name = QString())
{
    for (Dialog *dialog : root.findChildren<Dialog *>())
        if (dialog->isVisible() && (name.isEmpty() || dialog->objectName() == name))
            return dialog;
    return nullptr;
}

} // namespace testseam
