#include "MessagePrompter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

namespace yanlan {

namespace {

// A box of a few words ("买入成功!") is so narrow that a window manager cuts its caption
// to "…" beside its own buttons: the box is kept wide enough for both.
void keepCaptionWhole(QMessageBox &box)
{
    const int captionWidth = box.fontMetrics().horizontalAdvance(box.windowTitle());
    const int width = std::max(MessagePrompter::MinimumBoxWidth, captionWidth + 160);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

void MessagePrompter::inform(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok,
                    m_parent);
    keepCaptionWhole(box);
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
    keepCaptionWhole(box);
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
    QString chosen = dialog.selectedFiles().constFirst();
    m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

} // namespace yanlan
