// The program's start-up (RunSonavik, as the entry point runs it) with probes for the entry point's
// tests: the main document comes from SONAVIK_TEST_DOCUMENT (the program's "qrc:/Main" when it is
// not set), and what the tests check is written to stderr, apart from the program's own log:
//   "shown <objectName>"          a window was shown
//   "destroyed <what>"            a process-wide object went (at process exit, in this order)
//   "exit <code>"                 what RunSonavik returned
//   "opengl <es|desktop|software|none>" and "graphicsApi <number|software>"
//   "renderLoop <the render loop asked of Qt (QSG_RENDER_LOOP), empty when none>"
// SONAVIK_TEST_CLOSE_MAIN_WINDOW=1 closes the window "mainWindow" as a user would, once shown.
#include "app/startup/Startup.h"
#include "stores/AppActionCreator.h"
#include "stores/AppStore.h"
#include "stores/LoggerStore.h"
#include "ui/Components/ComponentTypes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void Say(const QByteArray &line)
{
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

class WindowProbe : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *pObject, QEvent *pEvent) override
    {
        auto *pWindow = qobject_cast<QWindow *>(pObject);
        if (pWindow && pEvent->type() == QEvent::Show) {
            Say("shown " + pWindow->objectName().toUtf8());
            if (pWindow->objectName() == QLatin1String("mainWindow")
                && qgetenv("SONAVIK_TEST_CLOSE_MAIN_WINDOW") == "1") {
                QPointer<QWindow> pTarget(pWindow);
                QTimer::singleShot(0, pWindow, [pTarget]() {
                    if (pTarget)
                        pTarget->close();
                });
            }
        }
        return false;
    }
};

void WatchSingletons()
{
    // By now (the event loop runs) every process-wide object exists; their destruction at exit is
    // reported in the order in which it happens.
    QObject::connect(Orvo::AppStore::GetInstance(), &QObject::destroyed, []() { Say("destroyed appStore"); });
    QObject::connect(Orvo::AppActionCreator::GetInstance(), &QObject::destroyed,
                     []() { Say("destroyed actionCreator"); });
    QObject::connect(Orvo::LoggerStore::GetInstance(), &QObject::destroyed, []() { Say("destroyed loggerStore"); });
}

void StartProbes()
{
    QCoreApplication::instance()->installEventFilter(new WindowProbe(QCoreApplication::instance()));
    QTimer::singleShot(0, &WatchSingletons);
}

Q_COREAPP_STARTUP_FUNCTION(StartProbes)

QByteArray OpenGLAttribute()
{
    if (QCoreApplication::testAttribute(Qt::AA_UseOpenGLES))
        return "es";
    if (QCoreApplication::testAttribute(Qt::AA_UseDesktopOpenGL))
        return "desktop";
    if (QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL))
        return "software";
    return "none";
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray document = qgetenv("SONAVIK_TEST_DOCUMENT");
    const QUrl url =
        document.isEmpty() ? QUrl(QString::fromLatin1(Orvo::s_szMainDocument)) : QUrl(QString::fromLocal8Bit(document));
    // The module's C++ types, kept in the program by this call (a static library without a plugin).
    Components::RegisterQmlTypes();
    const int nExit = Orvo::RunSonavik(argc, argv, url);
    Say("exit " + QByteArray::number(nExit));
    Say("opengl " + OpenGLAttribute());
    // The software back end is a scene graph back end of its own, not one of the graphics APIs
    // that QQuickWindow::graphicsApi() reports.
    const bool fSoftware = QQuickWindow::sceneGraphBackend() == QLatin1String("software");
    Say("graphicsApi " + (fSoftware ? QByteArray("software") : QByteArray::number(int(QQuickWindow::graphicsApi()))));
    Say("renderLoop " + qgetenv("QSG_RENDER_LOOP"));
    return nExit;
}
