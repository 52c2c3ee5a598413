#include "app/startup/Startup.h"

#include "app/startup/SlicedIncubationController.h"

#include "core/AppOptions.h"
#include "core/LoggerHub.h"
#include "core/qml/UiModelObjectVault.h"
#include "core/Utils.h"
#include "stores/AppActionCreator.h"
#include "stores/AppActionTypes.h"
#include "stores/AppStore.h"
#include "stores/LoggerStore.h"
#include "stores/SonavikOptions.h"

#include "lib/quickflux/quickflux.h"
#include "lib/sortfilterproxymodel/QmlTypes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThreadPool>

namespace Orvo {

const QStringList s_ApplicationFonts = {
    QStringLiteral(":/Fonts/BankGothic-Regular.tff"),
    QStringLiteral(":/Fonts/OpenSans-Regular.ttf"),
    QStringLiteral(":/Fonts/OpenSans-Bold.ttf"),
    QStringLiteral(":/Fonts/Play-Regular.ttf"),
    QStringLiteral(":/Fonts/Play-Bold.ttf"),
    QStringLiteral(":/Fonts/Font Awesome 5 Free-Solid-900.otf"),
    QStringLiteral(":/Fonts/Font Awesome 5 Brands-Regular-400.otf"),
    QStringLiteral(":/Fonts/OrvoIconFont.ttf"),
};

const char *const s_szLoggingFilterRule = "qt.scenegraph.general=true";
const char *const s_szMainDocument = "qrc:/Main";
const char *const s_szDesktopFileName = "sonavik";

QIcon ProgramIcon()
{
    QIcon built;
    QDirIterator sizes(QStringLiteral(":/sonavik-icon"), {QStringLiteral("*.png")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (sizes.hasNext())
        built.addFile(sizes.next());
    return QIcon::fromTheme(QString::fromLatin1(s_szDesktopFileName), built);
}

void SetDesktopIdentity()
{
    QGuiApplication::setDesktopFileName(QString::fromLatin1(s_szDesktopFileName));
    const QIcon icon = ProgramIcon();
    if (icon.isNull())
        qWarning() << "the program icon is in neither the icon theme nor the resources: the windows show none";
    QGuiApplication::setWindowIcon(icon);
}

void LimitPaintingThreads()
{
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

void LoadApplicationFonts()
{
    for (const QString &sFont : s_ApplicationFonts)
        QFontDatabase::addApplicationFont(sFont);
}

void SetApplicationStyle()
{
    QQuickStyle::setStyle(QStringLiteral("OrvoStyle"));
    QQuickStyle::setFallbackStyle(QStringLiteral("Universal"));
}

void AddImportPaths(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral(":/Utils"));
    engine.addImportPath(QStringLiteral(":/Styles"));
    // The application's own modules (Sonavik, Components, Views, Middleware) lie at the root of the
    // resources; Qt 6.4 has no default import path there.
    engine.addImportPath(QStringLiteral(":/"));
}

void PublishContextProperties(QQmlContext &context, AppActionTypes &actionTypes)
{
    AppStore *pAppStore = AppStore::GetInstance();
    context.setContextProperty(QStringLiteral("AppActions"), AppActionCreator::GetInstance());
    context.setContextProperty(QStringLiteral("ActionTypes"), &actionTypes);
    context.setContextProperty(QStringLiteral("AppStore"), pAppStore);
    context.setContextProperty(QStringLiteral("TransmitterStore"), pAppStore->GetTransmitterStore());
    context.setContextProperty(QStringLiteral("ChannelStore"), pAppStore->GetChannelStore());
    context.setContextProperty(QStringLiteral("FrequencyStore"), pAppStore->GetFrequencyStore());
    context.setContextProperty(QStringLiteral("loggerStore"), LoggerStore::GetInstance());
    context.setContextProperty(QStringLiteral("ReceiverStore"), pAppStore->GetReceiverStore());
    context.setContextProperty(QStringLiteral("GroupStore"), pAppStore->GetGroupStore());
    context.setContextProperty(QStringLiteral("NoteStore"), pAppStore->GetNoteStore());
}

int RunSonavik(int argc, char *argv[], const QUrl &mainDocument)
{
    // 1-2: the options, and the OpenGL flavour before the application object exists.
    AppOptions::GetInstance().Parse(argc, argv, SonavikOptions::s_OptionIds);
    setOpenGLImplementation();

    // 3-4
    QGuiApplication app(argc, argv);
    setRendererInterface();
    LimitPaintingThreads();
    // The views draw live values in live frames rather than for every value a device reports.
    UiModelObjectVault::SetLiveFrameInterval(UiModelObjectVault::s_nShowLiveFrameMs);

    // 5-7: from here on every Qt message goes to this run's log file.
    LoggerHub::Initialize(LoggerStore::GetInstance());
    AppOptions::GetInstance().LogParsedOptions();
    QLoggingCategory::setFilterRules(QString::fromLatin1(s_szLoggingFilterRule));

    // 8: these three also name the place of the Qt settings that the documents keep.
    QCoreApplication::setOrganizationName(AppStore::GetOrganizationName());
    QCoreApplication::setApplicationVersion(AppStore::GetVersionStringFull());
    QCoreApplication::setApplicationName(AppStore::GetAppName());
    SetDesktopIdentity();

    // 9-11
    LoadApplicationFonts();
    AppActionTypes actionTypes;
    registerQuickFluxQmlTypes();
    // The sorting module is a static library: its types are registered by a call, since nothing
    // else keeps its generated registration in the program.
    qqsfpm::RegisterQmlTypes();

    // 12-14
    QQmlApplicationEngine engine;
    // Before the main document: a window gives the engine its own controller only when it has none.
    SlicedIncubationController incubation;
    engine.setIncubationController(&incubation);
    SetApplicationStyle();
    AddImportPaths(engine);

    // 15: every signal of the action creator is dispatched through this engine's dispatcher.
    AppActionCreator *pActions = AppActionCreator::GetInstance();
    pActions->registerSignals(&engine);

    // 16-18: the application store makes the other six stores and their controllers.
    AppStore *pAppStore = AppStore::GetInstance();
    QObject::connect(pAppStore, &AppStore::closing, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    pAppStore->InitializeApplication();

    // 19-21: the documents find the ten objects while they are being created.
    PublishContextProperties(*engine.rootContext(), actionTypes);
    const QUrl url = mainDocument;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [url](QObject *pObject, const QUrl &objectUrl) {
            if (!pObject && objectUrl == url)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
    engine.load(url);

    // 22-23
    pAppStore->bind(pActions);
    return QGuiApplication::exec();
}

} // namespace Orvo

using Orvo::AppOptions;
using Orvo::SonavikOptions;

void setOpenGLImplementation()
{
    const QString sValue = AppOptions::GetInstance().GetValue(SonavikOptions::OpenGL::s_sOptionId);
    if (sValue == SonavikOptions::OpenGL::s_sSoftware) {
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
    } else if (sValue == SonavikOptions::OpenGL::s_sDesktop) {
        QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    } else {
        if (!sValue.isNull())
            Orvo::Utils::LogWarning({QStringLiteral("Unknown OpenGL implementation value"), sValue});
        QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    }
}

void setRendererInterface()
{
    using Renderer = SonavikOptions::Renderer;
    const QString sValue = AppOptions::GetInstance().GetValue(Renderer::s_sOptionId);
    if (sValue.isNull())
        return;
    if (sValue == Renderer::s_sSoftware) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Read by Qt when it makes the first window.
        if (qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP"))
            qputenv("QSG_RENDER_LOOP", "threaded");
    } else if (sValue == Renderer::s_sVulkanRhi) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::VulkanRhi);
    } else if (sValue == Renderer::s_sOpenGL || sValue == Renderer::s_sOpenGLRhi) {
        // One API under two names.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
    } else if (sValue == Renderer::s_sDirect3D11Rhi) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Direct3D11Rhi);
    } else if (sValue == Renderer::s_sDirect3D12) {
        // Qt 6.4 has no Direct3D 12 back end to select: the value is known, but Qt keeps its choice.
        Orvo::Utils::LogWarning({QStringLiteral("Renderer interface not available in this Qt version"), sValue});
    } else {
        Orvo::Utils::LogWarning({QStringLiteral("Unknown renderer interface value"), sValue});
    }
}
