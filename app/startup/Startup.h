#pragma once

// The start-up of the program, in the steps its entry point runs, and the pieces of it that the UI
// tests set up the same way.
//
// RunSonavik is the whole life of the program: the option holder, the graphics back end, the log
// file as the Qt message handler, the application's names, desktop identity and fonts, the QML engine with the
// program's style, import paths and incubation controller (SlicedIncubationController), the action
// creator, the application store with its six session stores, the ten root-context objects, the
// main document and the event loop. It returns the event loop's exit code: 0 after
// CloseApplication, -1 when the main document yields no object.
//
// Ownership: the GUI application object, the QML engine, its incubation controller and the
// action-type object are local to RunSonavik and go in the reverse order of their creation when it
// returns (the incubation controller first, then the engine). The option holder, the logger store,
// the action creator and the application store are function-local statics (GetInstance) that go at
// process exit in the reverse order of their first use, so the application store goes before the
// action creator and the action creator before the logger store.
// A process runs RunSonavik once.
//
// Thread: everything runs on the main thread, which becomes the GUI thread.
//
// Failure: an unknown "--opengl" or "--renderer" value is logged and start-up goes on; a font that
// does not load is passed over; a main document that yields no object ends the event loop with -1.

#include <QStringList>
#include <QUrl>

class QIcon;
class QQmlContext;
class QQmlEngine;

namespace Orvo {

class AppActionTypes;

// The resource names of the application fonts, in the order in which they are loaded.
extern const QStringList s_ApplicationFonts;
// The logging filter rule set once the log file is the message handler.
extern const char *const s_szLoggingFilterRule;
// The main document.
extern const char *const s_szMainDocument;

// The name of the program's desktop entry (app/desktop/sonavik.desktop, without ".desktop"), which
// is also the name of its icon in the icon theme.
extern const char *const s_szDesktopFileName;

// The program's icon: "sonavik" of the icon theme (installed beside the desktop entry), else the
// sizes the build rendered into the resources (":/sonavik-icon/"); an empty icon when neither is
// there (a build without rsvg-convert, run uninstalled).
QIcon ProgramIcon();
// The desktop file name and the window icon of the GUI application, so that the window manager
// and the desktop match its windows with the desktop entry and show the program's own icon (the
// windows' WM_CLASS is the application name, "Sonavik", as the entry's StartupWMClass says).
// After the GUI application object and its application name exist, before any window.
void SetDesktopIdentity();

// Keeps Qt's global thread pool to one thread. The raster paint engine (the software renderer's
// painting, the drawing cache's pictures, smooth image scaling) splits each fill of more than about
// 96 lines into parts that it hands to that pool and waits for: for the strips' pictures, waking a
// thread per part costs more than the part's painting (a few points of a core with a grid of
// strips). With one thread the parts run one after the other on it. The program's own blocking work
// runs on Utils::BackgroundPool, never there. After the GUI application object exists.
void LimitPaintingThreads();
// Loads every application font of s_ApplicationFonts in order; the results are ignored.
void LoadApplicationFonts();
// The Qt Quick Controls style "OrvoStyle" with "Universal" as fallback. Before any document that
// imports the controls is loaded.
void SetApplicationStyle();
// The import paths of the program's QML modules: ":/Utils" (OrvoShared), ":/Styles" (OrvoStyle),
// in this order, and ":/" for the application's own modules (Sonavik, Components, Views,
// Middleware).
void AddImportPaths(QQmlEngine &engine);
// The ten root-context objects, in their order: "AppActions", "ActionTypes", "AppStore",
// "TransmitterStore", "ChannelStore", "FrequencyStore", "loggerStore", "ReceiverStore",
// "GroupStore", "NoteStore". The application store and the logger store are made on first use.
void PublishContextProperties(QQmlContext &context, AppActionTypes &actionTypes);

// The whole program with that main document (the entry point passes "qrc:/Main").
int RunSonavik(int argc, char *argv[], const QUrl &mainDocument);

} // namespace Orvo

// Reads "--opengl" and sets the OpenGL application attribute: "software" and "desktop" their own,
// anything else OpenGL ES (an unknown value logged). Before the GUI application object exists.
void setOpenGLImplementation();
// Reads "--renderer" and sets the Qt Quick graphics API; absent, Qt chooses; an unknown value is
// logged and sets none. The software renderer draws on a render thread of its own (Qt's threaded
// loop, unless QSG_RENDER_LOOP names another), as the hardware ones do, so that drawing a frame does
// not hold up the GUI thread. After the GUI application object exists, before any window.
void setRendererInterface();
