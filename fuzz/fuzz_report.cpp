// Report templates: reading one, and laying it out over a few rows.
#include <QByteArray>
#include <QDateTime>
#include <memory>

#include "reportengine.h"
#include "reporttemplate.h"

namespace {

// A data set of 40 rows with a single field, Carattere matched in any case, holding the row number
// as text. Every other name is unknown, so the memo compiler keeps it as literal text.
class Rows : public vorna::report::DataSet {
public:
    int RowCount() const override { return 40; }
    int FieldIndex(const QString& name) const override { return name.compare("Carattere", Qt::CaseInsensitive) == 0 ? 0 : -1; }
    QString Value(int row, int) const override { return QString::number(row); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<vorna::report::Template> tmpl;
    try {
        // A template that cannot be parsed throws ReportError, which ends the run quietly.
        tmpl = std::make_shared<vorna::report::Template>(vorna::report::ParseTemplate(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), "Magazzino.fr3"));
    } catch (const vorna::report::ReportError&) {
        return 0;
    }
    Rows rows;
    // A fixed date and time keep the resolved texts the same from one run to the next, and asking
    // for the page count uses the prepared result.
    const auto prepared = vorna::report::Prepare(tmpl, &rows, QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    (void)prepared.PageCount();
    return 0;
}
