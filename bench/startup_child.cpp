// The program's start-up (RunSonavik with "qrc:/Main", as build/app/sonavik runs it) for
// bench_startup: once the main window has shown its first frame, it prints "frame <channels>"
// (the channels of the loaded session) on stderr and ends the program.
#include "app/startup/Startup.h"
#include "core/QSListModel.h"
#include "stores/AppStore.h"
#include "stores/ChannelStore.h"
#include "ui/Components/ComponentTypes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>

#include <cstdio>

namespace {

class FirstFrame : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *pObject, QEvent *pEvent) override
    {
        auto *pWindow = qobject_cast<QQuickWindow *>(pObject);
        if (!m_fWatching && pWindow && pEvent->type() == QEvent::Show
            && pWindow->objectName() == QLatin1String("mainWindow")) {
            m_fWatching = true;
            connect(pWindow, &QQuickWindow::frameSwapped, this, &FirstFrame::OnFrame, Qt::DirectConnection);
        }
        return false;
    }

private:
    void OnFrame()
    {
        if (m_fDone)
            return;
        m_fDone = true;
        const auto *pChannels = qobject_cast<Orvo::ChannelStore *>(Orvo::AppStore::GetInstance()->GetChannelStore());
        std::fprintf(stderr, "frame %d\n", pChannels ? pChannels->GetChannelInventoryModel()->count() : -1);
        std::fflush(stderr);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), []() { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }

    bool m_fWatching = false;
    bool m_fDone = false;
};

void WatchForTheFirstFrame()
{
    QCoreApplication::instance()->installEventFilter(new FirstFrame(QCoreApplication::instance()));
}

Q_COREAPP_STARTUP_FUNCTION(WatchForTheFirstFrame)

} // namespace

int main(int argc, char *argv[])
{
    // The module's C++ types, kept in the program by this call (a static library without a plugin).
    Components::RegisterQmlTypes();
    return Orvo::RunSonavik(argc, argv, QUrl(QString::fromLatin1(Orvo::s_szMainDocument)));
}
