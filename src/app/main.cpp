#include "app/Program.h"
#include "app/TForm1.h"

#include <QApplication>

namespace {

// The program with its windows, until the main window asks it to end.
int runWindows(int &argc, char *argv[])
{
    QApplication app(argc, argv);
    Program program(QCoreApplication::arguments().mid(1));
    QObject::connect(program.Form1.get(), &TForm1::endRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    program.show();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    return runWindows(argc, argv);
}
