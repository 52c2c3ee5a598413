#pragma once

// Runs a list of steps against the program's windows, for screenshots and demonstrations: the
// program's own start-up (RunSonavik) with this runner beside it, installed when the application
// object is made.
//
// Steps, one a line (blank lines and lines starting with "#" are skipped):
//   wait MS                 let the program run for MS milliseconds
//   waitfor NAME [MS]       until an item or window of that objectName is visible (10 s at most)
//   expect PATH VALUE [MS]  until a value reached from a root-context object reads as VALUE
//                           ("TransmitterStore.connectedGateways.count 2"; 10 s at most)
//   click NAME              a left click at the centre of that item
//   key SEQUENCE            a key sequence to the active window ("Ctrl+S", "Escape", "a")
//   session FILE            load a session file (the LoadSession action, as the user does)
//   action NAME [ARGS]      send an action, its arguments a JSON array in the order of the
//                           action's parameters ("action ClearFreqInventory []",
//                           "action RemoveSceneFromInventory [\"scene-1\"]")
//   shot FILE               the window "mainWindow" (or the active window) as a PNG
//   shotwindow NAME FILE    the window of that objectName as a PNG
//   resize NAME WxH         the window of that objectName to that size (logical pixels)
//   screen FILE             the whole screen, window frames included, as a PNG
//   quit                    close the main window as the user would (CloseApplication)
// A step that fails (an unknown name, a time-out, a file that cannot be written) is reported on
// stderr and ends the program with exit code 3; after the last step the program runs on until it
// is closed, unless the last step is "quit".
//
// Ownership: a QObject child of the application object. Thread: the GUI thread.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QQuickItem;
class QQuickWindow;
class QWindow;

namespace Orvo::Screenshot {

class StepRunner : public QObject
{
    Q_OBJECT

public:
    StepRunner(const QStringList &steps, QObject *parent);

    // The steps of a file; false when it cannot be read.
    static bool ReadSteps(const QString &sFile, QStringList &steps);

    void Start();

    // The visible item or window of that objectName, searched in every window.
    static QObject *Find(const QString &sObjectName);

private:
    void Next();
    void Fail(const QString &sWhat);
    bool Grab(QQuickWindow *pWindow, const QString &sFile);
    static QQuickWindow *MainWindow();
    // The value at a path of properties from a root-context object of the main window's engine;
    // invalid when a step of it is missing.
    static QVariant ContextValue(const QString &sPath);

    QStringList m_steps;
    int m_nNext = 0;
};

} // namespace Orvo::Screenshot
