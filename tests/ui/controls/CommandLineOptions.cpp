// Command-line options for a run of the controls' Quick Tests: the test program's own arguments
// belong to Qt Quick Test, so the options that the program would be started with come from the
// environment variable SONAVIK_UI_TEST_OPTIONS (blank-separated, "--no-shadow" for example). They
// are parsed into the option holder when the application object is made, before any QML engine
// exists, so that the style reads them as it reads the program's own.
#include "core/AppOptions.h"
#include "stores/SonavikOptions.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QCoreApplication>

#include <vector>

namespace {

void ParseTestOptions()
{
    const QByteArray options = qgetenv("SONAVIK_UI_TEST_OPTIONS");
    if (options.isEmpty())
        return;
    QByteArrayList arguments{QByteArrayLiteral("ui_controls")};
    arguments += options.simplified().split(' ');
    std::vector<const char *> argv;
    for (const QByteArray &argument : arguments)
        argv.push_back(argument.constData());
    Orvo::AppOptions::GetInstance().Parse(static_cast<int>(argv.size()), argv.data(),
                                          Orvo::SonavikOptions::s_OptionIds);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(ParseTestOptions)
