#pragma once

class QObject;

namespace Orvo {
namespace Utils {

// The one way an object owned by shared pointers gets a QObject parent: only so that it follows the
// parent to another thread (QObject::moveToThread moves the children along), never so that the
// parent deletes it. Used by the attribute tree for its nodes, by a device for its tree and by a
// connector for its tree.
//
// The owner that sets the parent clears it again before the child leaves it and, at the latest, in
// its own destructor, before QObject's destructor would delete the child; the shared pointers stay
// the only owners. Both calls on the thread both objects live on.

// Makes child a QObject child of parent. Qt refuses parents across threads: when the two live on
// different threads the child keeps its own thread, a debug line says so, and the answer is false.
bool SetAffinityParent(QObject *parent, QObject *child);

// Ends child's signal connections to parent and, when parent is still its parent, gives it up.
void ClearAffinityParent(QObject *parent, QObject *child);

} // namespace Utils
} // namespace Orvo
