#pragma once

#include "HoldingsValuation.h"
#include "ReportGridModel.h"

namespace yanlan {

// The holdings grid: one row per held security and a footer of totals.
class HoldingsModel : public TableGridModel<HoldingRow>
{
    Q_OBJECT
public:
    enum Column { GpCode, GpName, Cbj, CurDj, Zqsl, Kmsl, Cgje, Fdyk, Ykl, ColumnCount };

    explicit HoldingsModel(QObject *parent = nullptr);

    void setRows(QVector<HoldingRow> rows) { replaceRows(std::move(rows)); }

protected:
    QString footerText(int column) const override;
};

} // namespace yanlan
