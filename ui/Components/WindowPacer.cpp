#include "ui/Components/WindowPacer.h"

WindowPacer::WindowPacer(QObject *parent) : QObject(parent) {}

// A concrete pacer has let go of its window in its own destructor; what is left here are the
// connections of a pacer that never had one.
WindowPacer::~WindowPacer()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
}

void WindowPacer::setTarget(QQuickWindow *pWindow)
{
    if (pWindow == m_pWindow)
        return;
    ReleaseTarget();
    m_pWindow = pWindow;
    if (m_pWindow)
        Attach(*m_pWindow);
    emit targetChanged();
}

void WindowPacer::ReleaseTarget()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    Detach(m_pWindow);
    m_pWindow = nullptr;
}

void WindowPacer::Attach(QQuickWindow &) {}

void WindowPacer::Detach(QQuickWindow *) {}
