#include "app/startup/Startup.h"

// The program: every step of its start-up and its end lie in RunSonavik.
int main(int argc, char *argv[])
{
    return Orvo::RunSonavik(argc, argv, QUrl(QString::fromLatin1(Orvo::s_szMainDocument)));
}
