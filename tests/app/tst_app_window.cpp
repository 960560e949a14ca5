// The main window tells the version without giving up its fixed size.
#include "RecordingPrompter.h"
#include "TestLedger.h"
#include "common/Version.h"
#include "ui/AppContext.h"
#include "ui/MainWindow.h"

#include <QLabel>
#include <QTest>

using namespace yanlan;

class TestAppWindow : public QObject
{
    Q_OBJECT
private slots:
    void versionInTheFooter();
};

void TestAppWindow::versionInTheFooter()
{
    test::TestLedger ledger;
    test::RecordingPrompter prompter;
    test::FixedClock clock;
    AppContext context;
    context.ledger = &ledger.ledger();
    context.quoteSettings.host = QStringLiteral("127.0.0.1:9"); // nothing is looked up here
    context.prompter = &prompter;
    context.clock = &clock;
    MainWindow window(context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto *label = window.findChild<QLabel *>(QStringLiteral("lbl_Version"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("版本 %1").arg(QLatin1String(Version)));
    QVERIFY(label->isVisible());
    QCOMPARE(window.size(), QSize(986, 628));
    // wholly inside the window, right of the footer's own text
    const QRect inWindow(label->mapTo(&window, QPoint(0, 0)), label->size());
    QVERIFY2(window.rect().contains(inWindow), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                               .arg(inWindow.x())
                                                               .arg(inWindow.y())
                                                               .arg(inWindow.width())
                                                               .arg(inWindow.height())));
    QVERIFY(inWindow.left() > window.width() / 2);
    QVERIFY(prompter.all.isEmpty());
}

QTEST_MAIN(TestAppWindow)
#include "tst_app_window.moc"
