// The printed stock report: the template "Magazzino.fr3" filled
// from the configuration and the catalogue, over the rows of the stock table.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

#include "reportengine.h"

namespace vorna {

class TdmVorna;

// The template file: the configuration's template prefix
// (VornaConfig::ReportTemplatePrefix) followed directly by "Magazzino.fr3", used as it is (a relative path is taken from
// the current directory; "\" separators of a Windows configuration work).
QString StockReportTemplateFile(const TdmVorna& dm);

// The template file named by the configuration does not exist.
class StockTemplateMissing : public report::ReportError {
public:
    explicit StockTemplateMissing(const QString& file)
        : report::ReportError(("Report template not found: " + file).toStdString()), file_(file) {}
    const QString& File() const { return file_; }

private:
    QString file_;
};

// The stock table as the report's data set, every row in table order, the
// minimum row included. Fields by their names (sFont, sStile, sCorpo and the
// 42 counters); an empty count is an empty text.
class StockDataSet : public report::DataSet {
public:
    explicit StockDataSet(const TdmVorna& dm) : dm_(dm) {}
    int RowCount() const override;
    int FieldIndex(const QString& name) const override;
    QString Value(int row, int field) const override;

private:
    const TdmVorna& dm_;
};

// Loads the template and fills it as the stock window's "Stampa" does
// (the configured logo when that file exists, "mProgramma" and "lbDitta"
// from the configured program and company names, "lbCarattere", "lbCorpo" and the 42 header boxes),
// then prepares the pages over the stock table. Throws StockTemplateMissing
// when the template file does not exist, report::ReportError when it cannot
// be read.
report::PreparedReport PrepareStockReport(const TdmVorna& dm, const QDateTime& now = QDateTime::currentDateTime());

// The order list's template: the template prefix followed by "Ordine.fr3".
QString OrderReportTemplateFile(const TdmVorna& dm);
// The order list (BuildOrderList of the stock with the configured reserve)
// on its template, with the workshop's heading as the stock report has it. Fields:
// sFont, sStile and sCorpo (on the first line of their row only),
// sCarattere, iQuantita, iMinimo and iOrdinare. Throws StockTemplateMissing
// and report::ReportError as PrepareStockReport.
report::PreparedReport PrepareOrderReport(const TdmVorna& dm, const QDateTime& now = QDateTime::currentDateTime());

}  // namespace vorna
