#include "app/startup/Startup.h"
#include "ui/Components/ComponentTypes.h"

// The program: every step of its start-up and its end lie in RunSonavik.
int main(int argc, char *argv[])
{
    // The module's C++ types, kept in the program by this call (a static library without a plugin).
    Components::RegisterQmlTypes();
    return Orvo::RunSonavik(argc, argv, QUrl(QString::fromLatin1(Orvo::s_szMainDocument)));
}
