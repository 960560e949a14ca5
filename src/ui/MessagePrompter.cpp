#include "MessagePrompter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace yanlan {

void MessagePrompter::inform(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool MessagePrompter::confirm(const QString &text)
{
    return ask(text, true);
}

bool MessagePrompter::confirmDestructive(const QString &text)
{
    return ask(text, false);
}

bool MessagePrompter::ask(const QString &text, bool yesByDefault)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("确认"), text,
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(yesByDefault ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString DialogSaveFileChooser::chooseSaveFile(const QString &suggestedName, const QString &filter)
{
    QStringList parts = filter.split(QLatin1Char('|'));
    QString qtFilter = filter;
    if (parts.size() == 2)
        qtFilter = QStringLiteral("%1 (%2)").arg(parts.at(0), parts.at(1));
    const QString folder = m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
    QFileDialog dialog(m_parent, QString(), folder, qtFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // the export asks itself, about the .xls file it really writes
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

} // namespace yanlan
