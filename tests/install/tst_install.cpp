// cmake --install into a temporary prefix and the Debian package cpack makes.
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit) {
        result.err = process.errorString();
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Every file under root, as paths relative to it.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

const QStringList InstalledFiles{
    "bin/yanlan",
    "bin/yanlan-ledger",
    "bin/yanlan-market",
    "share/applications/yanlan.desktop",
    "share/doc/yanlan/NOTICE.md",
    "share/doc/yanlan/README.md",
    "share/doc/yanlan/USAGE.md",
    "share/doc/yanlan/changelog.gz",
    "share/doc/yanlan/copyright",
    "share/icons/hicolor/128x128/apps/yanlan.png",
    "share/icons/hicolor/16x16/apps/yanlan.png",
    "share/icons/hicolor/256x256/apps/yanlan.png",
    "share/icons/hicolor/32x32/apps/yanlan.png",
    "share/icons/hicolor/48x48/apps/yanlan.png",
    "share/icons/hicolor/64x64/apps/yanlan.png",
    "share/icons/hicolor/scalable/apps/yanlan.svg",
    "share/man/man1/yanlan-ledger.1.gz",
    "share/man/man1/yanlan-market.1.gz",
    "share/man/man1/yanlan.1.gz",
    "share/metainfo/io.github.yanlan.yanlan.metainfo.xml",
    "share/yanlan/a-share-list.csv",
    "share/yanlan/funds-and-indices.csv",
};

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT
private slots:
    void installIntoPrefix();
    void debianPackage();
};

void TestInstall::installIntoPrefix()
{
    QTemporaryDir prefix;
    const Run install = run(QStringLiteral(CMAKE_COMMAND),
                            {"--install", QStringLiteral(BUILD_DIR), "--prefix", prefix.path()});
    QVERIFY2(install.exitCode == 0, qPrintable(install.out + install.err));
    QCOMPARE(filesUnder(prefix.path()), InstalledFiles);

    const QString desktop = QDir(prefix.path()).filePath("share/applications/yanlan.desktop");
    const Run validate = run(QStringLiteral("desktop-file-validate"), {desktop});
    QVERIFY2(validate.exitCode == 0 && validate.out.isEmpty(),
             qPrintable(validate.out + validate.err));
    QFile entry(desktop);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    for (const char *line : {"Name[zh_CN]=砚澜模拟炒股软件", "Exec=yanlan", "Icon=yanlan",
                             "Categories=Office;Finance;"})
        QVERIFY2(text.contains(QString::fromUtf8(line)), line);

    // software centres list the program from its metainfo
    const Run appstream =
        run(QStringLiteral("appstreamcli"),
            {"validate", "--no-net", "--pedantic",
             QDir(prefix.path()).filePath("share/metainfo/io.github.yanlan.yanlan.metainfo.xml")});
    QVERIFY2(appstream.exitCode == 0 && !appstream.out.contains(QStringLiteral("P: ")),
             qPrintable(appstream.out + appstream.err));

    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QImage icon(
            QDir(prefix.path())
                .filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/yanlan.png").arg(size)));
        QCOMPARE(icon.size(), QSize(size, size));
    }

    const Run man = run(QStringLiteral("gzip"),
                        {"-dc", QDir(prefix.path()).filePath("share/man/man1/yanlan-ledger.1.gz")});
    QCOMPARE(man.exitCode, 0);
    QVERIFY(man.out.startsWith(
        QStringLiteral(".TH YANLAN-LEDGER 1 \"2026\" \"yanlan %1\"").arg(PROJECT_VERSION)));
    QVERIFY(man.out.contains(QStringLiteral(".RB [ \\-\\-rules ]")));

    // the installed programs run from the prefix, without a display
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const char *program : {"yanlan", "yanlan-ledger"}) {
        const Run version =
            run(QDir(prefix.path()).filePath(QStringLiteral("bin/") + QLatin1String(program)),
                {"--version"}, env);
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out,
                 QStringLiteral("%1 %2\n").arg(QLatin1String(program), PROJECT_VERSION));
    }
}

void TestInstall::debianPackage()
{
    QTemporaryDir out;
    const Run cpack = run(QStringLiteral(CPACK_COMMAND),
                          {"--config", QStringLiteral(BUILD_DIR "/CPackConfig.cmake"), "-G", "DEB",
                           "-B", out.path()});
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.out + cpack.err));
    const QString deb =
        QDir(out.path()).filePath(QStringLiteral("yanlan_%1_amd64.deb").arg(PROJECT_VERSION));
    QVERIFY2(QFile::exists(deb), qPrintable(QDir(out.path()).entryList().join(' ')));

    const Run contents = run(QStringLiteral("dpkg-deb"), {"-c", deb});
    QCOMPARE(contents.exitCode, 0);
    QStringList packaged;
    for (const QString &line : contents.out.split('\n', Qt::SkipEmptyParts)) {
        const QString path = line.section(' ', -1);
        if (!path.endsWith('/'))
            packaged << path.mid(QStringLiteral("./usr/").size());
    }
    packaged.sort();
    QCOMPARE(packaged, InstalledFiles);

    const Run control =
        run(QStringLiteral("dpkg-deb"), {"-f", deb, "Package", "Version", "Depends"});
    QCOMPARE(control.exitCode, 0);
    QVERIFY2(control.out.contains(QStringLiteral("Package: yanlan\n")), qPrintable(control.out));
    QVERIFY2(control.out.contains(QStringLiteral("Version: %1\n").arg(PROJECT_VERSION)),
             qPrintable(control.out));
    // the libraries found by dpkg-shlibdeps, and what is loaded at run time without being linked
    for (const char *package :
         {"libqt6widgets6", "libqt6sql6 ", "libcurl4", "libgsf-1-114", "libsqlite3-0",
          "libqt6sql6-sqlite", "qt6-qpa-plugins", "fonts-arphic-uming"})
        QVERIFY2(control.out.contains(QLatin1String(package)), package);

    // Debian's own checker finds no error in the package (warnings and notes are allowed)
    const Run lintian = run(QStringLiteral("lintian"), {"--no-tag-display-limit", deb});
    const QStringList errors =
        lintian.out.split('\n').filter(QRegularExpression(QStringLiteral("^E: ")));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QVERIFY2(lintian.exitCode == 0, qPrintable(lintian.out + lintian.err));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
