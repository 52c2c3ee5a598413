// sonavik_screenshot: the program (the same start-up, main document and stores as build/app/sonavik)
// with a step runner beside it, for screenshots and demonstrations. The steps come from the file
// named by SONAVIK_SCREENSHOT_STEPS (StepRunner.h lists them); the program's own options pass
// through. Run it only inside the private network (scripts/screenshot does).
#include "app/startup/Startup.h"
#include "tools/screenshot/StepRunner.h"
#include "ui/Components/ComponentTypes.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

void InstallStepRunner()
{
    const QString sFile = qEnvironmentVariable("SONAVIK_SCREENSHOT_STEPS");
    if (sFile.isEmpty())
        return;
    QStringList steps;
    if (!Orvo::Screenshot::StepRunner::ReadSteps(sFile, steps)) {
        std::fprintf(stderr, "screenshot: cannot read the steps file %s\n", qPrintable(sFile));
        std::exit(2);
    }
    auto *pRunner = new Orvo::Screenshot::StepRunner(steps, QCoreApplication::instance());
    // The runner starts once the event loop runs, when the main document is loaded.
    pRunner->Start();
}

Q_COREAPP_STARTUP_FUNCTION(InstallStepRunner)

} // namespace

int main(int argc, char *argv[])
{
    // The module's C++ types, kept in the program by this call (a static library without a plugin).
    Components::RegisterQmlTypes();
    return Orvo::RunSonavik(argc, argv, QUrl(QString::fromLatin1(Orvo::s_szMainDocument)));
}
