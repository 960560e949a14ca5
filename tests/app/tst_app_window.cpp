// The main window: the version in its footer, a size that grows from its minimum, and its
// place kept in Config.ini.
#include "RecordingPrompter.h"
#include "TestLedger.h"
#include "common/Version.h"
#include "ui/AppContext.h"
#include "ui/MainWindow.h"
#include "ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace yanlan;

class TestAppWindow : public QObject
{
    Q_OBJECT
private slots:
    void versionInTheFooter();
    void growsAndRemembersItsPlace();
    void openingGeometry_data();
    void openingGeometry();
};

namespace {

struct WindowFixture
{
    test::TestLedger ledger;
    test::RecordingPrompter prompter;
    test::FixedClock clock;
    AppContext context;

    explicit WindowFixture(const QString &configPath = QString())
    {
        context.ledger = &ledger.ledger();
        context.quoteSettings.host = QStringLiteral("127.0.0.1:9"); // nothing is looked up here
        context.prompter = &prompter;
        context.clock = &clock;
        context.configPath = configPath;
    }
};

} // namespace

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
    QCOMPARE(window.size(), QSize(986, 628)); // where it starts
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

// The window starts at 986 × 628, centred; it can be resized (never below that),
// maximised and minimised; its size, place and maximised state come back next time.
void TestAppWindow::growsAndRemembersItsPlace()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("Config.ini"));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        WindowFixture f(config);
        MainWindow window(f.context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(986, 628));
        QCOMPARE(window.minimumSize(), QSize(986, 628));
        // centred, give or take the frame the window system puts around it
        QVERIFY2((window.frameGeometry().center() - available.center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2")
                                .arg(window.frameGeometry().center().x())
                                .arg(window.frameGeometry().center().y())));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(window.maximumWidth() > 5000 && window.maximumHeight() > 5000);

        window.resize(700, 500); // never below the minimum
        QCOMPARE(window.size(), QSize(986, 628));
        window.setGeometry(40, 30, 1100, 700);
        QTRY_COMPARE(window.geometry(), QRect(40, 30, 1100, 700));
        // the pages grow with it
        QWidget *pages = window.findChild<QWidget *>(QStringLiteral("nb_Main"));
        QTRY_VERIFY(pages->width() > 986 - 169 - 2 * 27);
        QVERIFY(window.close());
    }
    QSettings ini(config, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Window/Width")).toString(), QStringLiteral("1100"));
    QCOMPARE(ini.value(QStringLiteral("Window/Maximized")).toString(), QStringLiteral("0"));
    {
        WindowFixture f(config);
        MainWindow window(f.context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), QRect(40, 30, 1100, 700));
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        QVERIFY(window.close());
    }
    {
        WindowFixture f(config);
        MainWindow window(f.context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.isMaximized());
        window.showNormal();
        QTRY_COMPARE(window.geometry(), QRect(40, 30, 1100, 700)); // the size it had before
    }
}

void TestAppWindow::openingGeometry_data()
{
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QRect>("opens");

    const QRect nowhere;
    QTest::newRow("first start: centred at the minimum")
        << false << nowhere << QRect(207, 136, 986, 628);
    QTest::newRow("as it was") << true << QRect(10, 20, 1300, 800) << QRect(10, 20, 1300, 800);
    QTest::newRow("smaller than the minimum grows")
        << true << QRect(10, 20, 500, 300) << QRect(10, 20, 986, 628);
    // a second screen that is gone: back onto this one, at its size
    QTest::newRow("off the screen") << true << QRect(3000, 20, 1000, 700) << QRect(0, 0, 1000, 700);
    QTest::newRow("a sliver left on the screen")
        << true << QRect(1350, 20, 1000, 700) << QRect(0, 0, 1000, 700);
    QTest::newRow("partly off, title reachable")
        << true << QRect(900, 400, 1000, 700) << QRect(900, 400, 1000, 700);
}

void TestAppWindow::openingGeometry()
{
    QFETCH(bool, remembered);
    QFETCH(QRect, geometry);
    QFETCH(QRect, opens);
    std::optional<WindowPlacement> placement;
    if (remembered)
        placement = WindowPlacement{geometry, false};
    QCOMPARE(yanlan::openingGeometry(placement, QSize(986, 628), QRect(0, 0, 1400, 900)), opens);
}

QTEST_MAIN(TestAppWindow)
#include "tst_app_window.moc"
