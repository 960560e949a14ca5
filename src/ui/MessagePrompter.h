#pragma once

#include "common/Seams.h"

class QWidget;

namespace yanlan {

// Message boxes: "提示" with an information icon and OK; "确认" with a question icon, Yes and No.
class MessagePrompter : public Prompter
{
public:
    // Boxes are never narrower than this, so that the title bar shows the caption whole.
    static constexpr int MinimumBoxWidth = 260;

    explicit MessagePrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    void inform(const QString &text) override;
    bool confirm(const QString &text) override;
    bool confirmDestructive(const QString &text) override;

private:
    bool ask(const QString &text, bool yesByDefault);

    QWidget *m_parent;
};

// The save-file dialog; a filter "描述|*.ext" is shown as "描述 (*.ext)". It opens in the
// folder of the last file chosen, at first in the user's home folder.
class DialogSaveFileChooser : public SaveFileChooser
{
public:
    explicit DialogSaveFileChooser(QWidget *parent = nullptr) : m_parent(parent) {}
    QString chooseSaveFile(const QString &suggestedName, const QString &filter) override;

private:
    QWidget *m_parent;
    QString m_lastFolder;
};

} // namespace yanlan
