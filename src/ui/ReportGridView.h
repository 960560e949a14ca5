#pragma once

#include <QIdentityProxyModel>
#include <QSet>
#include <QVector>
#include <QWidget>

class QBoxLayout;
class QColor;
class QLabel;
class QTableView;

namespace yanlan {

class ReportGridModel;

// The colour of a profit, a loss or a rate: red above zero, green below, black otherwise.
QColor profitColour(const QString &shownNumber);

// A report grid's rows as the grid shows them: without the footer, which GridFooter shows
// under the grid, with profits red and losses green in the given columns, and each cell
// heard by assistive technology with its column's caption ("证券代码 600000").
class GridRows : public QIdentityProxyModel
{
    Q_OBJECT
public:
    GridRows(ReportGridModel *source, QSet<int> profitColumns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QString spokenCell(int row, int column) const;

    ReportGridModel *m_source;
    QSet<int> m_profitColumns;
};

// The footer of a report grid (记录数 and the totals), always in view under the grid and
// aligned with its columns, wherever the grid is scrolled.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    GridFooter(QTableView *view, ReportGridModel *model, QSet<int> profitColumns,
               QWidget *parent = nullptr);

    // The label under a column.
    QLabel *cell(int column) const { return m_cells.value(column); }

public slots:
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void makeCells();
    void place();

    QTableView *m_view;
    ReportGridModel *m_model;
    QSet<int> m_profitColumns;
    QVector<QLabel *> m_cells;
};

// Column widths that hold the caption and the widest realistic text of each column whole in
// the grid's font; the last column takes what is left.
void fitGridColumns(QTableView *view, const QVector<QStringList> &widestTexts);

// Shows a report model in a grid view with its footer under it, both added to a layout: the
// rows through GridRows, the footer through GridFooter, and the columns fitted to the widest
// texts now, whenever the model is reset and whenever the view's font changes.
GridFooter *showReportGrid(QTableView *view, ReportGridModel *model, const QSet<int> &profitColumns,
                           const QVector<QStringList> &widestTexts, QBoxLayout *into);

} // namespace yanlan
