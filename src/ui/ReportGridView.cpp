#include "ReportGridView.h"

#include "GridKeys.h"
#include "PageWidgets.h"

#include "common/NumberFormat.h"
#include "reports/ReportGridModel.h"

#include <QBoxLayout>
#include <QColor>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

namespace yanlan {

namespace {
constexpr int FooterHeight = 20;
constexpr int CellPadding = 9; // the grid's inner cell margins and a little air
} // namespace

QColor profitColour(const QString &shownNumber)
{
    const double value = textToNumber(shownNumber);
    if (value > 0)
        return QColor(0xd0, 0x00, 0x00);
    if (value < 0)
        return QColor(0x00, 0x80, 0x00);
    return QColor(Qt::black);
}

GridRows::GridRows(ReportGridModel *source, QSet<int> profitColumns, QObject *parent)
    : QIdentityProxyModel(parent), m_source(source), m_profitColumns(std::move(profitColumns))
{
    setSourceModel(source);
}

int GridRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_source->dataRowCount();
}

QString GridRows::spokenCell(int row, int column) const
{
    const QString caption = headerData(column, Qt::Horizontal).toString();
    const QString text = m_source->displayText(row, column);
    return text.isEmpty() ? caption : caption + QLatin1Char(' ') + text;
}

QVariant GridRows::data(const QModelIndex &index, int role) const
{
    if (role == Qt::AccessibleTextRole && index.isValid()) {
        // a cell is heard with its column's caption; the first one of a row reads the whole
        // row, so that entering the grid or moving up and down in it says which row it is
        if (index.column() > 0)
            return spokenCell(index.row(), index.column());
        QStringList cells;
        for (int column = 0; column < columnCount(); ++column)
            cells << spokenCell(index.row(), column);
        return cells.join(QStringLiteral(", "));
    }
    if (role == Qt::ForegroundRole && index.isValid() && m_profitColumns.contains(index.column()))
        return profitColour(m_source->displayText(index.row(), index.column()));
    return QIdentityProxyModel::data(index, role);
}

GridFooter::GridFooter(QTableView *view, ReportGridModel *model, QSet<int> profitColumns,
                       QWidget *parent)
    : QWidget(parent), m_view(view), m_model(model), m_profitColumns(std::move(profitColumns))
{
    setObjectName(view->objectName() + QStringLiteral("_Footer"));
    setAccessibleName(view->accessibleName() + QStringLiteral("合计"));
    setFixedHeight(FooterHeight);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xee, 0xf1, 0xf6));
    setPalette(background);

    QHeaderView *header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &GridFooter::place);
    connect(header, &QHeaderView::sectionMoved, this, &GridFooter::place);
    connect(header, &QHeaderView::geometriesChanged, this, &GridFooter::place);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridFooter::place);
    connect(model, &QAbstractItemModel::modelReset, this, &GridFooter::refresh);
    connect(model, &QAbstractItemModel::dataChanged, this, &GridFooter::refresh);
    connect(model, &QAbstractItemModel::rowsInserted, this, &GridFooter::refresh);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &GridFooter::refresh);
    refresh();
}

void GridFooter::makeCells()
{
    qDeleteAll(m_cells);
    m_cells.clear();
    const QStringList captions = m_model->captions();
    for (int column = 0; column < captions.size(); ++column) {
        auto *cell = new QLabel(this);
        cell->setObjectName(objectName() + QLatin1Char('_') + QString::number(column));
        cell->setAccessibleName(captions.at(column));
        cell->setContentsMargins(3, 0, 3, 0);
        const bool text = m_model->columnKind(column) == GridColumnKind::Text;
        cell->setAlignment((text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        m_cells.append(cell);
    }
}

void GridFooter::refresh()
{
    // a grid may gain or lose a column (费用)
    if (m_cells.size() != m_model->columnCount())
        makeCells();
    const int footerRow = m_model->dataRowCount();
    for (int column = 0; column < m_cells.size(); ++column) {
        QLabel *cell = m_cells.at(column);
        const QString text = m_model->displayText(footerRow, column);
        cell->setText(text);
        if (m_profitColumns.contains(column)) {
            QPalette colours = cell->palette();
            colours.setColor(QPalette::WindowText, profitColour(text));
            cell->setPalette(colours);
        }
    }
    place();
}

void GridFooter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void GridFooter::place()
{
    // the footer spans the same width as the grid, so the viewport's offset inside the
    // grid's frame is the offset of the columns here too
    const int left = m_view->viewport()->geometry().left();
    const int right = m_view->viewport()->geometry().right();
    const QHeaderView *header = m_view->horizontalHeader();
    for (int column = 0; column < m_cells.size(); ++column) {
        QLabel *cell = m_cells.at(column);
        if (header->isSectionHidden(column)) {
            cell->hide();
            continue;
        }
        const int x = left + header->sectionViewportPosition(column);
        int width = header->sectionSize(column);
        // a text such as 记录数 may run on under the columns after it that have no total
        const bool text = m_model->columnKind(column) == GridColumnKind::Text;
        for (int next = column + 1;
             text && next < m_cells.size() && m_cells.at(next)->text().isEmpty() &&
             !header->isSectionHidden(next);
             ++next)
            width += header->sectionSize(next);
        // a cell scrolled out of the grid's sight is out of the footer's too
        const int from = qMax(x, left);
        const int to = qMin(x + width - 1, right);
        if (to < from) {
            cell->hide();
            continue;
        }
        cell->setGeometry(from, 0, to - from + 1, height());
        cell->show();
    }
}

void fitGridColumns(QTableView *view, const QVector<QStringList> &widestTexts)
{
    const QFontMetrics cells(view->font());
    const QFontMetrics captions(view->horizontalHeader()->font());
    QAbstractItemModel *model = view->model();
    for (int column = 0; column < qMin(int(widestTexts.size()), model->columnCount()); ++column) {
        int width =
            captions.horizontalAdvance(model->headerData(column, Qt::Horizontal).toString());
        for (const QString &text : widestTexts.at(column))
            width = qMax(width, cells.horizontalAdvance(text));
        view->setColumnWidth(column, width + CellPadding);
    }
}

namespace {

// Fits a view's columns again when its font changes; the view owns it.
class ColumnFitter : public QObject
{
public:
    ColumnFitter(QTableView *view, QVector<QStringList> widestTexts)
        : QObject(view), m_view(view), m_widestTexts(std::move(widestTexts))
    {
        view->installEventFilter(this);
    }
    void fit() { fitGridColumns(m_view, m_widestTexts); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::FontChange)
            fit();
        return false;
    }

private:
    QTableView *m_view;
    QVector<QStringList> m_widestTexts;
};

} // namespace

GridFooter *showReportGrid(QTableView *view, ReportGridModel *model, const QSet<int> &profitColumns,
                           const QVector<QStringList> &widestTexts, QBoxLayout *into)
{
    view->setModel(new GridRows(model, profitColumns, view));
    pagewidgets::setupGrid(view);
    GridKeys::of(view);
    into->addWidget(view, 1);
    auto *footer = new GridFooter(view, model, profitColumns, view->parentWidget());
    into->addWidget(footer);
    auto *fitter = new ColumnFitter(view, widestTexts);
    fitter->fit();
    // a reset gives every column the default width again; the view has handled it by now
    QObject::connect(view->model(), &QAbstractItemModel::modelReset, fitter, &ColumnFitter::fit);
    return footer;
}

} // namespace yanlan
