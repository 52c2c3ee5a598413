/*
 * Brings the application up inside a Qt Quick Test program in two steps. The first step redirects
 * the home folders and hides the serial ports before a store exists, then makes the stores and
 * binds the application store to the action creator. The second step ties a QML engine to those
 * process-wide objects and publishes the test helpers in its root context. It relies on the first,
 * because it dereferences the action-type object made there.
 */
#include "tests/support/ui/UiTestSetup.h"

#include "app/startup/Startup.h"
#include "devices/SerialPortList.h"
#include "lib/quickflux/quickflux.h"
#include "lib/sortfilterproxymodel/QmlTypes.h"
#include "stores/AppActionCreator.h"
#include "stores/AppActionTypes.h"
#include "stores/AppStore.h"
#include "stores/LoggerStore.h"
#include "ui/Components/ComponentTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QJSEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>

namespace TestSupport {

using namespace Orvo;

namespace {

// Returns a reference to the pointer itself, so that PointHomeAtScratch can fill it and the
// destructor can set it back to null.
QTemporaryDir *&Scratch()
{
    static QTemporaryDir *s_pScratch = nullptr;
    return s_pScratch;
}

void PointHomeAtScratch()
{
    QTemporaryDir *&pScratch = Scratch();
    // A second call keeps the first folder, so paths already derived from it still hold.
    if (pScratch)
        return;
    pScratch = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/sonavik-ui-test-XXXXXX"));
    const QByteArray home = pScratch->path().toLocal8Bit();
    // HOME alone is not enough: an XDG variable set in the user's environment takes precedence
    // over the folder derived from HOME.
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
}

} // namespace

UiTestSetup::UiTestSetup() = default;

UiTestSetup::~UiTestSetup()
{
    // The scratch folder goes with the program; the stores that wrote into it are gone by then or
    // write nothing more.
    delete Scratch();
    // Null again, so that ScratchHome gives an empty string instead of reading a deleted object.
    Scratch() = nullptr;
}

QString UiTestSetup::ScratchHome()
{
    return Scratch() ? Scratch()->path() : QString();
}

void UiTestSetup::applicationAvailable()
{
    PointHomeAtScratch();
    SerialPortList::SetProvider([]() { return SerialPortList::PortList_t(); });

    QCoreApplication::setOrganizationName(AppStore::GetOrganizationName());
    QCoreApplication::setApplicationVersion(AppStore::GetVersionStringFull());
    QCoreApplication::setApplicationName(AppStore::GetAppName());
    LimitPaintingThreads();
    LoadApplicationFonts();
    SetApplicationStyle();
    m_pActionTypes = std::make_unique<AppActionTypes>();
    registerQuickFluxQmlTypes();
    qqsfpm::RegisterQmlTypes();
    Components::RegisterQmlTypes();

    // The entry point's order of first use, and so of destruction at exit.
    LoggerStore::GetInstance();
    AppActionCreator *pActions = AppActionCreator::GetInstance();
    AppStore *pAppStore = AppStore::GetInstance();
    pAppStore->InitializeApplication();
    pAppStore->bind(pActions);

    // These objects belong to this set-up, so the garbage collector of a QML engine must not
    // delete them.
    for (QObject *pObject : std::initializer_list<QObject *>{&m_recorder, &m_rows, m_pActionTypes.get()})
        QJSEngine::setObjectOwnership(pObject, QJSEngine::CppOwnership);
}

void UiTestSetup::qmlEngineAvailable(QQmlEngine *pEngine)
{
    AddImportPaths(*pEngine);
    // The dispatcher of this engine from now on; the application store follows the creator's.
    AppActionCreator *pActions = AppActionCreator::GetInstance();
    QFAppDispatcher *pDispatcher = QFAppDispatcher::instance(pEngine);
    pActions->setDispatcher(pDispatcher);
    pActions->registerSignals(pEngine);
    m_recorder.Attach(pDispatcher);

    QQmlContext *pContext = pEngine->rootContext();
    PublishContextProperties(*pContext, *m_pActionTypes);
    pContext->setContextProperty(QStringLiteral("ActionRecorder"), &m_recorder);
    pContext->setContextProperty(QStringLiteral("StoreRows"), &m_rows);
}

} // namespace TestSupport
