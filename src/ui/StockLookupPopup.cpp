#include "StockLookupPopup.h"

#include "GridKeys.h"
#include "StatusLine.h"
#include "common/Text.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace yanlan {

namespace {

enum Column { CodeColumn, NameColumn, InitialsColumn, ColumnCount };

bool isSixDigits(const QString &text)
{
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    return sixDigits.match(trimText(text)).hasMatch();
}

} // namespace

StockLookupPopup::StockLookupPopup(QLineEdit *field, const StockDirectory &directory)
    : QFrame(field, Qt::ToolTip | Qt::FramelessWindowHint), m_field(field), m_directory(directory),
      m_view(new QTreeView(this)), m_model(new QStandardItemModel(this))
{
    setObjectName(field->objectName() + QStringLiteral("_lookup"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setAccessibleName(field->accessibleName() + QStringLiteral(" 匹配的证券"));

    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("简拼")});
    m_view->setModel(m_model);
    m_view->setObjectName(objectName() + QStringLiteral("_list"));
    m_view->setAccessibleName(accessibleName());
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setHeaderHidden(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setFocusPolicy(Qt::NoFocus); // the typing stays in the field
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_view);

    connect(m_field, &QLineEdit::textEdited, this, &StockLookupPopup::showMatches);
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        take(index.row());
        // as if the code had been typed and Enter pressed
        m_field->setFocus(Qt::OtherFocusReason);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(m_field, &press);
        QCoreApplication::sendEvent(m_field, &release);
    });
    m_field->installEventFilter(this);
    hide();
}

int StockLookupPopup::currentRow() const
{
    return isVisible() ? m_view->currentIndex().row() : -1;
}

void StockLookupPopup::showMatches(const QString &text)
{
    m_matches = m_directory.lookup(text);
    m_chosen = false;
    if (m_matches.isEmpty()) {
        close();
        return;
    }
    m_model->setRowCount(0);
    for (const StockEntry *entry : std::as_const(m_matches)) {
        const QString code = m_directory.fieldCode(*entry);
        QList<QStandardItem *> row{new QStandardItem(code), new QStandardItem(entry->name),
                                   new QStandardItem(entry->initials)};
        // a screen reader reads the whole row from its first cell
        row.at(CodeColumn)
            ->setData(QStringLiteral("%1 %2 %3").arg(code, entry->name, entry->initials),
                      Qt::AccessibleTextRole);
        m_model->appendRow(row);
    }
    choose(0);
    open();
    speakRow(QStringLiteral("%1 个匹配 ").arg(m_matches.size()));
}

void StockLookupPopup::speakRow(const QString &before)
{
    // the list never has the keyboard: its rows are told through the window's status line
    const QString row =
        m_model->index(currentRow(), CodeColumn).data(Qt::AccessibleTextRole).toString();
    // each keystroke looks up again: the same first match is not told twice in a row
    if (!row.isEmpty() && before + row != m_spoken) {
        m_spoken = before + row;
        StatusLine::speak(m_field, m_spoken);
    }
}

void StockLookupPopup::choose(int row)
{
    const int bounded = qBound(0, row, m_model->rowCount() - 1);
    // the list never has the keyboard: its current row moves without a focus event, and is
    // told through the status line instead
    GridKeys::setCurrentCell(m_view, bounded, 0);
    m_view->scrollTo(m_model->index(bounded, 0));
}

void StockLookupPopup::take(int row)
{
    if (row < 0 || row >= m_matches.size())
        return;
    const StockEntry &entry = *m_matches.at(row);
    const QString code = m_directory.fieldCode(entry);
    close();
    m_field->setText(code);
    emit taken(entry.code, code);
}

void StockLookupPopup::open()
{
    place();
    if (!isVisible()) {
        show();
        // before the window's own key handling (Enter moving on to the next field)
        qApp->installEventFilter(this);
    }
}

void StockLookupPopup::close()
{
    m_spoken.clear();
    qApp->removeEventFilter(this);
    hide();
}

void StockLookupPopup::place()
{
    const QFontMetrics metrics(m_view->font());
    const int codeWidth = metrics.horizontalAdvance(QStringLiteral("sh000000")) + 12;
    const int nameWidth = metrics.horizontalAdvance(QStringLiteral("中概互联网ETF")) + 12;
    const int initialsWidth = metrics.horizontalAdvance(QStringLiteral("ZGHLWETF")) + 12;
    m_view->setColumnWidth(CodeColumn, codeWidth);
    m_view->setColumnWidth(NameColumn, nameWidth);
    m_view->setColumnWidth(InitialsColumn, initialsWidth);
    const int rowHeight = qMax(m_view->sizeHintForRow(0), metrics.height() + 2);
    const QSize size(codeWidth + nameWidth + initialsWidth + 2,
                     rowHeight * int(m_matches.size()) + 2);
    setFixedSize(size);
    QPoint at = m_field->mapToGlobal(QPoint(0, m_field->height()));
    // above the field when there is no room below it
    const QRect screen = m_field->screen() ? m_field->screen()->availableGeometry() : QRect();
    if (screen.isValid() && at.y() + size.height() > screen.bottom())
        at.setY(m_field->mapToGlobal(QPoint(0, 0)).y() - size.height());
    move(at);
}

bool StockLookupPopup::handleKey(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        choose(currentRow() + (key->key() == Qt::Key_Down ? 1 : -1));
        m_chosen = true;
        speakRow();
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        choose(key->key() == Qt::Key_PageDown ? m_model->rowCount() - 1 : 0);
        m_chosen = true;
        speakRow();
        return true;
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // six digits typed and Enter: the code as it is, the way it always went
        if (!m_chosen && isSixDigits(m_field->text())) {
            close();
        } else {
            speakRow(QStringLiteral("已选 "));
            take(currentRow());
        }
        return false; // Enter goes on to the field with the code in it
    case Qt::Key_Tab:
    case Qt::Key_Backtab: close(); return false;
    default: return false;
    }
}

bool StockLookupPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (!isVisible())
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == m_field)
            return handleKey(static_cast<QKeyEvent *>(event));
        break;
    case QEvent::FocusOut:
    case QEvent::Hide:
        if (watched == m_field)
            close();
        break;
    case QEvent::MouseButtonPress: {
        // a click anywhere but in the list or the field closes the list
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget != m_field && widget->window() != this)
            close();
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == m_field->window())
            place();
        break;
    default: break;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace yanlan
