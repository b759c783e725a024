// The report engine: lays a template out over as many pages as its data
// needs (page header, one data band per row, footer band, page footer) and
// paints the prepared pages on a preview, a printer or a PDF file.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QPageLayout>
#include <QPointF>
#include <QString>
#include <memory>
#include <vector>

#include "reporttemplate.h"

class QPainter;
class QPrinter;

namespace vorna::report {

// The rows a data band runs over.
class DataSet {
public:
    virtual ~DataSet() = default;
    virtual int RowCount() const = 0;
    // The field of that name, without regard to case; -1 when none.
    virtual int FieldIndex(const QString& name) const = 0;
    virtual QString Value(int row, int field) const = 0;
    // The value as the first row of a page shows it: a data set that leaves
    // out what the rows above repeat gives it here again.
    virtual QString ValueAtPageTop(int row, int field) const { return Value(row, field); }
};

// One object placed on a page, with its text resolved.
struct PlacedObject {
    const Object* object = nullptr;
    QPointF origin;  // the band's top-left corner on the page, mm
    QString text;
};

struct PreparedPage {
    std::vector<PlacedObject> objects;
};

// Pages ready to paint. It keeps its template alive.
class PreparedReport {
public:
    std::shared_ptr<const Template> source;
    std::vector<PreparedPage> pages;

    int PageCount() const { return static_cast<int>(pages.size()); }
    QPageLayout PageLayout() const;
};

// Lays out the template over the rows of `data` (none when null). Memo
// texts are resolved: [Date] the print date of `now` in the short format of
// `locale` (the operator's language), [Time], [Page#], [TotalPages#], [Line#] the data row's number from
// 1, and [Field] a field of the data set; other bracketed text stays as it is.
// The first data row of every page reads its fields through ValueAtPageTop.
PreparedReport Prepare(std::shared_ptr<const Template> tmpl, const DataSet* data,
                       const QDateTime& now = QDateTime::currentDateTime(), const QLocale& locale = QLocale::system());

// Paints one page on a painter whose device has its origin at the sheet's
// top-left corner (a printer at full page, a PDF writer without margins).
void PaintPage(const PreparedReport& report, int page, QPainter& painter);

// Prints the pages of the printer's range (every page when none is chosen);
// the printer is put at full page with the report's paper.
void Print(const PreparedReport& report, QPrinter& printer);

// Writes the report as a PDF file, whole or not at all, as every file of the
// program (WriteFileAtomically): a file that is a link is written through
// it. Throws IoError, the earlier file then as it was.
void WritePdf(const PreparedReport& report, const QString& file);

}  // namespace vorna::report
