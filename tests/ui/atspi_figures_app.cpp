// The buy page of account 1 with 000001 looked up, over a fresh ledger and a quote server on
// loopback, left open for an assistive-technology client to read (atspi_figures.py).
#include "UiFixture.h"

#include "ui/AppSetup.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("atspi_figures_app"));
    yanlan::applyProgramFont();
    yanlan::test::Fixture f;
    f.show();
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    std::puts("ready");
    std::fflush(stdout);
    QTimer::singleShot(90000, &app, &QApplication::quit); // never outlives a stuck reader
    return app.exec();
}
