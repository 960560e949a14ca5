// The login dialog offscreen over a real ledger and a Config.ini in a temporary folder:
// the remembered password, what a login writes back, and how failures leave the dialog.
#include "RecordingPrompter.h"
#include "TestLedger.h"

#include "common/Text.h"
#include "storage/AccountAdmin.h"
#include "storage/LedgerSchema.h"
#include "storage/LoginService.h"
#include "storage/PasswordScrambler.h"
#include "ui/LoginDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

using namespace yanlan;
using namespace yanlan::test;

namespace {

const QString WrongPassword = QStringLiteral("对不起,密码错误!");

// A Config.ini as the program's earlier versions left it: one section, CR LF line ends.
QByteArray configText(const QString &flag, const QString &scrambled)
{
    // Each key is written only when its argument is non-null. A null QString leaves the key out,
    // while an empty one writes the key with no value. The rows "flag missing" and "flag empty"
    // rely on that difference.
    QByteArray text = "[SysSet]\r\n";
    if (!flag.isNull())
        text += "PWDFlag=" + flag.toLatin1() + "\r\n";
    if (!scrambled.isNull())
        text += "UserPWD=" + scrambled.toLatin1() + "\r\n";
    return text;
}

// A file that cannot be opened reads as the marker text "(no file)" rather than as an empty array.
// A missing file therefore never compares equal to an empty one, while two reads of the same
// missing file still compare equal.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// Each test builds its own fixture, with its own ledger, a prompter that records every message,
// and a Config.ini in the ledger's folder. The dialog is built only by open(), so a test can first
// write the config or change the ledger and the dialog then finds them in that state.
struct LoginFixture
{
    TestLedger ledger;
    RecordingPrompter prompter;
    // This member calls ledger.folder(), so ledger must stay declared above it: members are
    // initialized in declaration order.
    const QString config = ledger.folder() + QStringLiteral("/Config.ini");
    // Declared last, so it is destroyed first, while the ledger and prompter passed to its
    // constructor still exist.
    std::unique_ptr<LoginDialog> dialog;

    void writeConfig(const QByteArray &text)
    {
        QFile file(config);
        // Truncate replaces any earlier contents. A failed QVERIFY returns only from this helper;
        // the calling test keeps running with the failure already recorded.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    void open()
    {
        dialog = std::make_unique<LoginDialog>(ledger.ledger(), prompter, config);
        dialog->show();
        // Waiting until the window is exposed means clicks and keys reach a mapped window and
        // windowHandle(), which frame() uses, is in place.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    template <typename T> T *child(const QString &name) const
    {
        // findChild returns nullptr when no child has that object name. Tests that check a widget
        // exists QVERIFY the pointer before using it.
        return dialog->findChild<T *>(name);
    }
    QLineEdit *password() const { return child<QLineEdit>(QStringLiteral("edt_PWD")); }
    QCheckBox *remember() const { return child<QCheckBox>(QStringLiteral("chk_PWD")); }
    void clickLogin()
    {
        QTest::mouseClick(child<QPushButton>(QStringLiteral("sbtnLogin")), Qt::LeftButton);
    }
    QString setting(const QString &key) const
    {
        // A new QSettings is built on each call, so it reads the file as it now is on disk. A
        // missing key yields a null QString. QCOMPARE on QString treats null and empty as equal,
        // so this cannot tell an absent key from an empty one.
        return QSettings(config, QSettings::IniFormat)
            .value(QStringLiteral("SysSet/") + key)
            .toString();
    }
    // the frame as the widget and the window system both see it, or "mixed"
    QString frame() const
    {
        // The widget's flags and the native window's flags are read separately. If they disagree
        // the result is "mixed", which matches neither expected value, so the comparing test
        // fails.
        const bool widget = dialog->windowFlags().testFlag(Qt::FramelessWindowHint);
        const bool window = dialog->windowHandle()->flags().testFlag(Qt::FramelessWindowHint);
        if (widget != window)
            return QStringLiteral("mixed");
        return widget ? QStringLiteral("frameless") : QStringLiteral("bordered");
    }
};

} // namespace

// QTest runs the private slots in declaration order, and each _data slot supplies the rows of the
// slot with the same name without the suffix.
class TestUiLogin : public QObject
{
    Q_OBJECT

private slots:
    void freshDialog();
    void rememberedAtOpen_data();
    void rememberedAtOpen();
    void enterLogsInWithRememberedPassword_data();
    void enterLogsInWithRememberedPassword();
    void loginStoresTheChoice_data();
    void loginStoresTheChoice();
    void unreadableConfigLogsInAtOnce_data();
    void unreadableConfigLogsInAtOnce();
    void failedLoginStaysOpen_data();
    void failedLoginStaysOpen();
    void readFailureKeepsTheDialogModal();
    void cancelRejects();
    void unwritableConfigKeepsTheDialogOpen();
    void changedPasswordDefeatsRememberedOne();
};

void TestUiLogin::freshDialog()
{
    LoginFixture f;
    f.open();
    LoginDialog &dialog = *f.dialog;

    // Without a border the frame geometry equals this size, which is why failedLoginStaysOpen
    // expects 408 x 246 for its frameless rows.
    QCOMPARE(dialog.size(), QSize(408, 246));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("登录"));
    QCOMPARE(f.frame(), QStringLiteral("frameless"));
    auto *code = f.child<QLineEdit>("edt_Code");
    QVERIFY(code);
    QCOMPARE(code->text(), QStringLiteral("Admin"));
    // The user code is fixed: the field shows Admin, cannot be edited, and userCode() returns the
    // same text.
    QVERIFY(code->isReadOnly());
    QCOMPARE(dialog.userCode(), QStringLiteral("Admin"));
    QVERIFY(f.password());
    QCOMPARE(f.password()->echoMode(), QLineEdit::Password);
    QVERIFY(f.remember());
    QVERIFY(f.child<QPushButton>("sbtnLogin"));
    QVERIFY(f.child<QPushButton>("sbtnCancel"));
}

void TestUiLogin::rememberedAtOpen_data()
{
    // configText never returns a null array, so a null value here can only mean the test writes no
    // file.
    QTest::addColumn<QByteArray>("config"); // null: no Config.ini at all
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("shown");

    // The rows expect " abc " to come back as "ABC" and "密码x" as "密码X", so the shown password is
    // the typed one trimmed and upper-cased.
    const QString abc = scrambleTypedPassword(" abc ");

    QTest::newRow("no file") << QByteArray() << false << "";
    QTest::newRow("remembered") << configText("1", abc) << true << "ABC";
    QTest::newRow("remembered, Chinese")
        << configText("1", scrambleTypedPassword("密码x")) << true << "密码X";
    QTest::newRow("not remembered") << configText("0", abc) << false << "";
    // The flag must read as a number: "yes", an empty value and a missing key all leave the box
    // unchecked.
    QTest::newRow("flag not a number") << configText("yes", abc) << false << "";
    QTest::newRow("flag empty") << configText("", abc) << false << "";
    QTest::newRow("flag missing") << configText(QString(), abc) << false << "";
    // The flag alone checks the box; with no UserPWD key the field stays empty.
    QTest::newRow("flag without a password") << configText("1", QString()) << true << "";
    // The same keys outside [SysSet] are ignored.
    QTest::newRow("other section")
        << QByteArray("[Other]\r\nPWDFlag=1\r\nUserPWD=" + abc.toLatin1()) << false << "";
    QTest::newRow("not INI text") << QByteArray("hello world\n") << false << "";
    // Unreadable lines before and after the section, including bytes 0x01 and 0xFF, do not stop
    // the readable keys from being used.
    QTest::newRow("readable lines among broken ones")
        << QByteArray("hello world\n") + configText("1", abc) + "=\n\x01\xff\n"
        << true << "ABC";
}

void TestUiLogin::rememberedAtOpen()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, checked);
    QFETCH(QString, shown);

    LoginFixture f;
    if (!config.isNull())
        f.writeConfig(config);
    f.open();

    QCOMPARE(f.remember()->isChecked(), checked);
    QCOMPARE(f.password()->text(), shown);
}

void TestUiLogin::enterLogsInWithRememberedPassword_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("result");
    QTest::newRow("in the password") << "edt_PWD" << int(QDialog::Accepted);
    QTest::newRow("on 保存密码") << "chk_PWD" << int(QDialog::Accepted);
    QTest::newRow("on 登 录") << "sbtnLogin" << int(QDialog::Accepted);
    QTest::newRow("on 退 出") << "sbtnCancel" << int(QDialog::Rejected);
}

void TestUiLogin::enterLogsInWithRememberedPassword()
{
    QFETCH(QString, focused);
    QFETCH(int, result);
    LoginFixture f;
    const QString scrambled = scrambleTypedPassword(InitialPassword);
    f.writeConfig(configText("1", scrambled));
    f.open();
    // The spy is created after open(), so it counts only the finish caused by the key press.
    QSignalSpy finished(f.dialog.get(), &QDialog::finished);
    QWidget *widget = f.child<QWidget>(focused);
    // Return goes to the widget that has focus. On the cancel button it presses that button, so
    // that row expects Rejected while the other three log in.
    widget->setFocus();

    QTest::keyClick(widget, Qt::Key_Return);

    QCOMPARE(f.prompter.all, QStringList{});
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), result);
    QCOMPARE(f.remember()->isChecked(), true); // Enter does not toggle the box
    // In every row, including the rejected one, the stored flag and password are the same as those
    // written before open.
    QCOMPARE(f.setting("PWDFlag"), QStringLiteral("1"));
    QCOMPARE(f.setting("UserPWD"), scrambled);
}

void TestUiLogin::loginStoresTheChoice_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("userPwd"); // null: no such key

    const QString old = scrambleTypedPassword("OLD");
    const QString initial = scrambleTypedPassword(InitialPassword);

    // The typed password has spaces around it, yet the expected stored value is the same as for
    // "123456". Surrounding spaces therefore change neither the check nor what is saved.
    QTest::newRow("checked, no file") << QByteArray() << " 123456 " << true << "1" << initial;
    QTest::newRow("checked replaces the old")
        << configText("1", old) << "123456" << true << "1" << initial;
    // Unchecking writes PWDFlag=0 but leaves the old UserPWD in place rather than removing it.
    QTest::newRow("unchecked keeps the old")
        << configText("1", old) << "123456" << false << "0" << old;
    // With no file and the box unchecked, a new file gets the flag only and no UserPWD key.
    QTest::newRow("unchecked, no file") << QByteArray() << "123456" << false << "0" << QString();
}

void TestUiLogin::loginStoresTheChoice()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, typed);
    QFETCH(bool, checked);
    QFETCH(QString, flag);
    QFETCH(QString, userPwd);

    LoginFixture f;
    if (!config.isNull())
        f.writeConfig(config);
    f.open();
    QSignalSpy finished(f.dialog.get(), &QDialog::finished);
    f.password()->setText(typed);
    f.remember()->setChecked(checked);

    f.clickLogin();

    QCOMPARE(f.prompter.all, QStringList{});
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    // This also shows the file exists, because fileBytes would otherwise return "(no file)". The
    // section header must be the first bytes written.
    QVERIFY(fileBytes(f.config).startsWith("[SysSet]"));
    QCOMPARE(f.setting("PWDFlag"), flag);
    QSettings ini(f.config, QSettings::IniFormat);
    // contains() separates a missing key from an empty value, which setting() cannot do.
    QCOMPARE(ini.contains("SysSet/UserPWD"), !userPwd.isNull());
    QCOMPARE(f.setting("UserPWD"), userPwd);
}

// Random bytes, fixed so that a failure can be replayed.
static QByteArray randomBytes(int count, quint32 seed)
{
    QByteArray bytes(count, '\0');
    quint32 x = seed;
    for (char &b : bytes) {
        // A linear congruential step. The quint32 arithmetic wraps modulo 2^32, so the same seed
        // always gives the same bytes.
        x = x * 1664525u + 1013904223u;
        // Only the top byte is kept, since the low bits of such a generator repeat with short
        // periods.
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

void TestUiLogin::unreadableConfigLogsInAtOnce_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("userPwd");  // null: no such key
    QTest::addColumn<QString>("otherKey"); // "Section/Key=value" the file must keep, if any

    const QString initial = scrambleTypedPassword(InitialPassword);
    const QString old = scrambleTypedPassword("OLD");

    QTest::newRow("one line of prose") << QByteArray("hello world") << true << initial << QString();
    QTest::newRow("prose, unchecked")
        << QByteArray("hello world\n") << false << QString() << QString();
    QTest::newRow("random bytes") << randomBytes(512, 7) << true << initial << QString();
    // Replacing A and B puts NUL bytes and stray carriage returns into the stream, so reading must
    // get past both.
    QTest::newRow("random bytes with NULs and CRs")
        << randomBytes(4096, 20240611).replace('A', '\0').replace('B', '\r') << true << initial
        << QString();
    // Unchecked, the readable UserPWD is kept as it was. The key in [Other] must also survive the
    // rewrite, and the unreadable line between them does not stop either from being read.
    QTest::newRow("broken line among readable ones, unchecked")
        << QByteArray("[SysSet]\r\nUserPWD=") + old.toLatin1() +
               "\r\nhello world\r\n[Other]\r\nKeep=me\r\n"
        << false << old << QStringLiteral("Other/Keep=me");
}

// A Config.ini that is not INI text is read as far as it can be and rewritten at the
// first login; it does not pass for a file that cannot be written.
void TestUiLogin::unreadableConfigLogsInAtOnce()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, checked);
    QFETCH(QString, userPwd);
    QFETCH(QString, otherKey);

    LoginFixture f;
    f.writeConfig(config);
    f.open();
    QSignalSpy finished(f.dialog.get(), &QDialog::finished);
    f.password()->setText(InitialPassword);
    f.remember()->setChecked(checked);

    f.clickLogin();

    QCOMPARE(f.prompter.all, QStringList{});
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    QCOMPARE(f.setting("PWDFlag"), checked ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(f.setting("UserPWD"), userPwd.isNull() ? QString() : userPwd);
    // The text before the first '=' is the settings path and everything after it is the value. For
    // example, "Other/Keep=me" gives "Other/Keep" and "me", and a value may itself contain '='.
    if (!otherKey.isEmpty())
        QCOMPARE(
            QSettings(f.config, QSettings::IniFormat).value(otherKey.section('=', 0, 0)).toString(),
            otherKey.section('=', 1));
    // Read back through loadRememberedLogin, the rewritten file gives the same remember choice as
    // the box.
    QCOMPARE(loadRememberedLogin(f.config).remember, checked);
}

void TestUiLogin::failedLoginStaysOpen_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("bordered");

    // Each setup statement runs on the ledger before the dialog opens. Only the unreadable table
    // turns the dialog bordered; the other two failures keep it frameless.
    QTest::newRow("user table unreadable") << "ALTER TABLE tUser RENAME TO tUserGone"
                                           << "对不起,读取数据表错误!" << true;
    QTest::newRow("no user row") << "DELETE FROM tUser"
                                 << "对不起,用户不存在!" << false;
    QTest::newRow("wrong password")
        << "UPDATE tUser SET pwd='" + scrambleTypedPassword("other") + "'" << WrongPassword
        << false;
}

void TestUiLogin::failedLoginStaysOpen()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(bool, bordered);

    LoginFixture f;
    f.ledger.exec(setup);
    f.open();
    QSignalSpy finished(f.dialog.get(), &QDialog::finished);
    // The leading space is kept on purpose: after the failure the field must still hold exactly
    // what was set.
    f.password()->setText(QStringLiteral(" 123456"));
    f.remember()->setChecked(true);

    f.clickLogin();

    QCOMPARE(f.prompter.all, QStringList{message});
    QCOMPARE(finished.size(), 0);
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(f.password()->text(), QStringLiteral(" 123456"));
    QCOMPARE(f.frame(), bordered ? QStringLiteral("bordered") : QStringLiteral("frameless"));
    // bordered, the whole window with its frame is 405 x 269
    QCOMPARE(f.dialog->frameGeometry().size(), bordered ? QSize(405, 269) : QSize(408, 246));
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("登录"));
    // The fixture never writes a Config.ini, so any file here would have come from the failed
    // login.
    QVERIFY2(!QFile::exists(f.config), "a failed login wrote Config.ini");
}

// The border comes after a failed read while the dialog runs modally, as at start-up;
// the dialog must still be waiting for a login afterwards.
void TestUiLogin::readFailureKeepsTheDialogModal()
{
    LoginFixture f;
    f.ledger.exec("ALTER TABLE tUser RENAME TO tUserGone");
    // The dialog is built but not shown; exec() shows it and runs its own event loop.
    f.dialog = std::make_unique<LoginDialog>(f.ledger.ledger(), f.prompter, f.config);
    LoginDialog &dialog = *f.dialog;
    f.password()->setText(InitialPassword);
    QStringList steps;

    // A zero timer fires only once the exec() loop is running, so the first click happens while
    // the dialog is modal.
    QTimer::singleShot(0, &dialog, [&] {
        f.clickLogin();
        steps << QStringLiteral("failed");
        // The nested timer runs on a later pass of the loop, after events queued by the failed
        // click have been handled. A dialog that had hidden itself would be recorded as "hidden"
        // here.
        QTimer::singleShot(0, &dialog, [&] {
            steps << (dialog.isVisible() ? QStringLiteral("still open") : QStringLiteral("hidden"));
            // The table is restored so that the second click succeeds and exec() returns Accepted.
            f.ledger.exec("ALTER TABLE tUserGone RENAME TO tUser");
            f.clickLogin();
            if (dialog.isVisible())
                dialog.done(-1); // never leave the test waiting
        });
    });
    const int result = dialog.exec();

    QCOMPARE(steps, (QStringList{"failed", "still open"}));
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(f.prompter.all, QStringList{"对不起,读取数据表错误!"});
    QCOMPARE(f.frame(), QStringLiteral("bordered"));
}

void TestUiLogin::cancelRejects()
{
    LoginFixture f;
    f.writeConfig(configText("1", scrambleTypedPassword(InitialPassword)));
    // The bytes are taken before open(), so the final comparison shows that cancelling wrote
    // nothing.
    const QByteArray config = fileBytes(f.config);
    f.open();
    QSignalSpy finished(f.dialog.get(), &QDialog::finished);

    QTest::mouseClick(f.child<QPushButton>("sbtnCancel"), Qt::LeftButton);

    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(f.prompter.all, QStringList{});
    QCOMPARE(fileBytes(f.config), config);
}

// A Config.ini that cannot be written (here a folder stands in its place) is reported and
// the login does not complete.
void TestUiLogin::unwritableConfigKeepsTheDialogOpen()
{
    LoginFixture f;
    // A folder at the config path makes opening the file for writing fail.
    QVERIFY(QDir().mkpath(f.config));
    f.open();
    QSignalSpy finished(f.dialog.get(), &QDialog::finished);
    f.password()->setText(InitialPassword);
    f.clickLogin();

    QCOMPARE(finished.size(), 0);
    QVERIFY(f.dialog->isVisible());
    // Exactly one message is expected. It must begin with the apology prefix and name the path,
    // and the folder must still be there afterwards.
    QCOMPARE(f.prompter.informed.size(), 1);
    QVERIFY2(f.prompter.informed.at(0).startsWith(QStringLiteral("对不起,")),
             qPrintable(f.prompter.informed.at(0)));
    QVERIFY(f.prompter.informed.at(0).contains(f.config));
    QVERIFY(QFileInfo(f.config).isDir());
}

void TestUiLogin::changedPasswordDefeatsRememberedOne()
{
    LoginFixture f;
    f.writeConfig(configText("1", scrambleTypedPassword(InitialPassword)));
    const QByteArray config = fileBytes(f.config);
    // Both files are captured so that the comparisons below show changePassword wrote to neither
    // of them.
    const QByteArray besideProgram = fileBytes(defaultConfigPath());

    // A separate prompter keeps messages from the password change out of the dialog's list.
    RecordingPrompter settings;
    QVERIFY(
        changePassword("Admin", InitialPassword, "new pw", "new pw", f.ledger.ledger(), settings));
    QCOMPARE(fileBytes(f.config), config);
    QCOMPARE(fileBytes(defaultConfigPath()), besideProgram);

    f.open();
    QSignalSpy finished(f.dialog.get(), &QDialog::finished);
    // The remembered old password is still offered, and logging in with it gives exactly the
    // wrong-password message.
    QCOMPARE(f.password()->text(), InitialPassword);
    f.clickLogin();
    QCOMPARE(f.prompter.all, QStringList{WrongPassword});
    QCOMPARE(finished.size(), 0);

    f.password()->clear();
    QTest::keyClicks(f.password(), QStringLiteral("new pw"));
    // Enter in the password field logs in with the new password, adding no further message.
    QTest::keyClick(f.password(), Qt::Key_Enter);
    QCOMPARE(f.prompter.all, QStringList{WrongPassword});
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    // The expected value is scrambled from the upper-cased form of the new password.
    QCOMPARE(f.setting("UserPWD"), scrambleTypedPassword("NEW PW"));
}

QTEST_MAIN(TestUiLogin)
#include "tst_ui_login.moc"
