/*
 * Sets and clears the QObject parent of a child, refusing null pointers and, when setting, a
 * parent on another thread.
 */
#include "core/ThreadAffinity.h"

#include "core/Utils.h"

#include <QObject>
#include <QThread>

namespace Orvo {
namespace Utils {

bool SetAffinityParent(QObject *parent, QObject *child)
{
    if (!parent || !child)
        return false;
    if (child->thread() != parent->thread()) {
        LogDebug({QStringLiteral("Object lives in another thread than its parent"), parent->metaObject()->className(),
                  child->metaObject()->className()});
        return false;
    }
    child->setParent(parent);
    return true;
}

void ClearAffinityParent(QObject *parent, QObject *child)
{
    if (!parent || !child)
        return;
    QObject::disconnect(child, nullptr, parent, nullptr);
    // A child that has meanwhile been given another parent keeps it; just its connections to this
    // one are cut.
    if (child->parent() == parent)
        child->setParent(nullptr);
}

} // namespace Utils
} // namespace Orvo
