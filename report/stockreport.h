// The printed stock report: the template "Magazzino.fr3" filled
// from the configuration and the catalogue, over the rows of the stock table.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

#include "reportengine.h"

namespace vorna {

class StockBook;
class StockTable;
class TGestMessaggi;
class VornaConfig;

// The template file: the configuration's template prefix
// (VornaConfig::ReportTemplatePrefix) followed directly by "Magazzino.fr3", used as it is (a relative path is taken from
// the current directory; "\" separators of a Windows configuration work).
QString StockReportTemplateFile(const VornaConfig& config);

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
    explicit StockDataSet(const StockTable& table) : table_(table) {}
    int RowCount() const override;
    int FieldIndex(const QString& name) const override;
    QString Value(int row, int field) const override;

private:
    const StockTable& table_;
};

// Loads the template and fills it as the stock window's "Stampa" does
// (the configured logo when that file exists, "mProgramma" and "lbDitta"
// from the configured program and company names, "lbCarattere", "lbCorpo" and the 42 header boxes),
// then prepares the pages over the stock table. Throws StockTemplateMissing
// when the template file does not exist, report::ReportError when it cannot
// be read. The captions, and the language the dates are written in, come
// from `messages`; the template, the logo and the names from `config`.
report::PreparedReport PrepareStockReport(const TGestMessaggi& messages, const VornaConfig& config,
                                          const StockTable& table,
                                          const QDateTime& now = QDateTime::currentDateTime());

// The order list's template: the template prefix followed by "Ordine.fr3".
QString OrderReportTemplateFile(const VornaConfig& config);
// The order list (BuildOrderList of the stock with the configured reserve)
// on its template, with the workshop's heading as the stock report has it. Fields:
// sFont, sStile and sCorpo (on the first line of their row only),
// sCarattere, iQuantita, iMinimo and iOrdinare. Throws StockTemplateMissing
// and report::ReportError as PrepareStockReport.
report::PreparedReport PrepareOrderReport(const TGestMessaggi& messages, const VornaConfig& config,
                                          const StockBook& stock,
                                          const QDateTime& now = QDateTime::currentDateTime());

}  // namespace vorna
