#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// The part that every pacer of a window's work shares: the window it paces (`target`), held weakly,
// and the connections to that window's signals that it makes while it holds it. Setting a new target
// lets go of the old one first (its connections are cut and the pacer's own release runs, with the
// old window or null when that window is gone) and then attaches to the new one; null only lets go.
// A concrete pacer attaches in Attach (connecting through Connect, so that the connections go with
// the window) and undoes in Detach what it did to the window; its destructor calls ReleaseTarget,
// since a base's destructor can no longer reach the pacer's own Detach.
//
// Ownership: the base of a QML object (owned by the QML engine or its parent); the window is held
// weakly, through a QPointer. Thread: the GUI thread; what a pacer's connections do on the render
// thread is its own. Failure: none; without a window it does nothing.
class WindowPacer : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QQuickWindow *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit WindowPacer(QObject *parent = nullptr);
    ~WindowPacer() override;

    QQuickWindow *target() const { return m_pWindow; }
    void setTarget(QQuickWindow *pWindow);

signals:
    void targetChanged();

protected:
    // Lets go of the window: cuts the connections made by Connect, runs Detach and forgets the
    // window. A concrete pacer's destructor calls it.
    void ReleaseTarget();
    // Called with the window that the pacer now paces.
    virtual void Attach(QQuickWindow &window);
    // Called as the pacer lets go of its window, after its connections are cut: the window, or null
    // when it is already gone.
    virtual void Detach(QQuickWindow *pWindow);
    // A connection to the window that lasts while the pacer holds it.
    template <typename... Args> void Connect(Args &&...args)
    {
        m_connections.append(connect(std::forward<Args>(args)...));
    }

    QPointer<QQuickWindow> m_pWindow;

private:
    QList<QMetaObject::Connection> m_connections;
};
