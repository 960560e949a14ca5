#include "GridExport.h"

#include "ReportGridModel.h"
#include "XlsWorkbook.h"
#include "common/Dates.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <charconv>
#include <cmath>

namespace yanlan {

namespace {

const QString NoData = QStringLiteral("当前无数据!");
const QString Done = QStringLiteral("导出完成!");
const QString Failed = QStringLiteral("导出失败!");
const QString Filter = QStringLiteral("Excel文件|*.xls");

// How many character widths a text takes in a sheet: Chinese characters take two.
int textWidth(QStringView text)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

// The number as the grid shows a plain figure: to 15 significant digits.
double toFifteenDigits(double value, int *width)
{
    char buf[40];
    const auto [end, status] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    if (status != std::errc()) {
        *width = 1;
        return value;
    }
    *width = int(end - buf);
    double shown = value;
    std::from_chars(buf, end, shown);
    return shown;
}

int wholeDigits(double value)
{
    int digits = 1;
    for (double v = std::fabs(value); v >= 10 && digits < 20; v /= 10)
        ++digits;
    return digits + (value < 0 ? 1 : 0);
}

// A data row's cell of a report grid, typed by its column: the number behind the figure
// (rounded as the grid shows it) in the column's number format, or the text. Widens the
// column's width to the cell's text.
XlsCell reportCell(const ReportGridModel &model, int row, int column, GridColumnKind kind,
                   const QString &format, int &width)
{
    if (kind == GridColumnKind::Text) {
        const QString text = model.displayText(row, column);
        width = std::max(width, textWidth(text));
        return text.isEmpty() ? XlsCell::empty() : XlsCell::fromText(text);
    }
    const std::optional<double> number = model.rowNumber(row, column);
    if (!number || !std::isfinite(*number))
        return XlsCell::empty();
    double value = *number;
    int shownWidth = 0;
    switch (kind) {
    case GridColumnKind::Whole:
        value = std::round(value);
        shownWidth = wholeDigits(value);
        break;
    case GridColumnKind::Fixed2:
        value = roundTo2(value);
        shownWidth = wholeDigits(std::trunc(value)) + 3 + (value < 0 && value > -1 ? 1 : 0);
        break;
    case GridColumnKind::Plain: value = toFifteenDigits(value, &shownWidth); break;
    case GridColumnKind::DateTime: shownWidth = int(format.size()); break;
    case GridColumnKind::Text: break;
    }
    width = std::max(width, shownWidth);
    return XlsCell::fromNumber(value, format);
}

// The grid as workbook cells: numbers where the grid shows a number, in its format; the
// columns as wide as their texts.
XlsTable tableOf(const QAbstractTableModel &model, const QString &sheetName)
{
    XlsTable table;
    table.sheetName = sheetName;
    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c)
        table.headers << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const int rows = model.rowCount();
    table.rows.reserve(rows);
    const auto *report = dynamic_cast<const ReportGridModel *>(&model);

    QVector<GridColumnKind> kinds;
    QStringList formats;
    QVector<int> widths;
    for (int c = 0; c < columns; ++c) {
        kinds << (report ? report->columnKind(c) : GridColumnKind::Text);
        formats << workbookNumberFormat(kinds.constLast());
        widths << textWidth(table.headers.at(c));
    }
    for (int r = 0; r < rows; ++r) {
        QVector<XlsCell> cells;
        cells.reserve(columns);
        if (report && !report->isFooterRow(r)) {
            for (int c = 0; c < columns; ++c)
                cells.append(reportCell(*report, r, c, kinds.at(c), formats.at(c), widths[c]));
            table.rows.append(std::move(cells));
            continue;
        }
        // the footer, and any other grid: the shown text, a number where its format says so
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model.index(r, c);
            const QString text = model.data(index, Qt::DisplayRole).toString();
            const QVariant format = model.data(index, gridrole::NumberFormat);
            widths[c] = std::max(widths[c], textWidth(text));
            bool isNumber = false;
            const double number = text.toDouble(&isNumber);
            if (text.isEmpty())
                cells.append(XlsCell::empty());
            else if (format.isValid() && isNumber)
                cells.append(XlsCell::fromNumber(number, format.toString()));
            else
                cells.append(XlsCell::fromText(text));
        }
        table.rows.append(std::move(cells));
    }
    for (int &width : widths)
        width += 2; // a little room either side
    table.columnWidths = widths;
    return table;
}

// The grid's name: the tab it is on, in the suggested file name and as the sheet's name.
QString gridName(ExportKind kind)
{
    switch (kind) {
    case ExportKind::Holdings: return QStringLiteral("持股表");
    case ExportKind::History: return QStringLiteral("交易明细");
    case ExportKind::MonthlyResults: return QStringLiteral("收益分析");
    case ExportKind::Watchlist: return QStringLiteral("自选股");
    case ExportKind::Orders: return QStringLiteral("委托查询");
    }
    return {};
}

} // namespace

QString suggestedExportName(ExportKind kind, const QString &navigationCaption, const Clock &clock)
{
    const QString caption = trimText(navigationCaption);
    return (caption.isEmpty() ? QString() : caption + QLatin1Char('_')) + gridName(kind) +
           QLatin1Char('_') + yyyymmdd(clock.today());
}

QString withXlsExtension(const QString &chosenPath)
{
    const QFileInfo info(chosenPath);
    QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    const qsizetype nameStart = chosenPath.size() - info.fileName().size();
    return chosenPath.left(nameStart) + name + QStringLiteral(".xls");
}

ExportOutcome exportGrid(ExportKind kind, bool dataOpened, int dataRowCount,
                         const QAbstractTableModel &model, const QString &navigationCaption,
                         SaveFileChooser &chooser, Prompter &prompter, const Clock &clock)
{
    ExportOutcome outcome;
    if (!dataOpened || dataRowCount == 0) {
        prompter.inform(NoData);
        return outcome;
    }
    const QString chosen =
        chooser.chooseSaveFile(suggestedExportName(kind, navigationCaption, clock), Filter);
    if (chosen.isEmpty()) {
        outcome.status = ExportOutcome::Status::Cancelled;
        return outcome;
    }
    outcome.path = withXlsExtension(chosen);

    const XlsTable table = tableOf(model, gridName(kind));
    // the chosen name may differ from the file written ("report.txt" writes report.xls),
    // so replacing an existing workbook is confirmed here, for the file really written
    if (QFileInfo::exists(outcome.path) &&
        !prompter.confirmDestructive(QStringLiteral("文件\"%1\"已存在,是否替换?")
                                         .arg(QDir::toNativeSeparators(outcome.path)))) {
        outcome.status = ExportOutcome::Status::Cancelled;
        return outcome;
    }
    // written beside the target and renamed over it at the end: a failure leaves an
    // existing file as it was
    QSaveFile file(outcome.path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.status = ExportOutcome::Status::Failed;
        prompter.inform(failureText(Failed, file.errorString()));
        return outcome;
    }
    XlsWorkbook workbook;
    if (!workbook.write(table, &file)) {
        file.cancelWriting();
        outcome.status = ExportOutcome::Status::Failed;
        prompter.inform(failureText(Failed, workbook.errorString()));
        return outcome;
    }
    if (!file.commit()) {
        outcome.status = ExportOutcome::Status::Failed;
        prompter.inform(failureText(Failed, file.errorString()));
        return outcome;
    }
    outcome.status = ExportOutcome::Status::Written;
    prompter.inform(Done);
    return outcome;
}

} // namespace yanlan
