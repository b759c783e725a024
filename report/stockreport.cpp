#include "stockreport.h"

#include <QFileInfo>

#include "datamodule.h"
#include "qtcanvas.h"
#include "stock.h"

namespace vorna {

namespace {

// The configuration's paths as written; "\" separators become "/".
QString ConfiguredPath(const TdmVorna& dm, const char* key) {
    QString path = FromCp1252(dm.iniConfig().ReadString("Vorna", key, ""));
    path.replace('\\', '/');
    return path;
}

enum : int { kFieldFont = 0, kFieldStyle = 1, kFieldHeight = 2, kFieldInc = 3, kFieldCounters = 4 };

}  // namespace

QString StockReportTemplateFile(const TdmVorna& dm) { return ConfiguredPath(dm, "StampaMag") + "Magazzino.fr3"; }

int StockDataSet::RowCount() const { return static_cast<int>(dm_.tbMag.Size()); }

int StockDataSet::FieldIndex(const QString& name) const {
    if (name.compare("sFont", Qt::CaseInsensitive) == 0) return kFieldFont;
    if (name.compare("sStile", Qt::CaseInsensitive) == 0) return kFieldStyle;
    if (name.compare("sCorpo", Qt::CaseInsensitive) == 0) return kFieldHeight;
    if (name.compare("iAtuoInc", Qt::CaseInsensitive) == 0) return kFieldInc;
    const int k = StockTable::CounterByName(name.toStdString());
    return k < 0 ? -1 : kFieldCounters + k;
}

QString StockDataSet::Value(int row, int field) const {
    const StockRow& r = dm_.tbMag.Row(static_cast<size_t>(row));
    switch (field) {
        case kFieldFont: return FromCp1252(r.sFont);
        case kFieldStyle: return FromCp1252(r.sStile);
        case kFieldHeight: return FromCp1252(r.sCorpo);
        case kFieldInc: return QString::number(r.iAtuoInc);
        default: break;
    }
    const int k = field - kFieldCounters;
    if (k < 0 || k >= kStockCounters || !r.counters[static_cast<size_t>(k)]) return {};
    return QString::number(*r.counters[static_cast<size_t>(k)]);
}

report::PreparedReport PrepareStockReport(const TdmVorna& dm, const QDateTime& now) {
    // 1. The template.
    const QString file = StockReportTemplateFile(dm);
    if (!QFileInfo(file).isFile()) throw StockTemplateMissing(file);
    auto tmpl = std::make_shared<report::Template>(report::LoadTemplate(file));

    // 2. The logo, when the configured picture exists; otherwise the template's own.
    const QString logo = ConfiguredPath(dm, "ICONA");
    if (!logo.isEmpty() && QFileInfo(logo).isFile())
        if (auto picture = report::Picture::FromFile(logo)) tmpl->SetPicture("Logo", picture);

    // 3. The program's and the company's names.
    tmpl->SetText("mProgramma", FromCp1252(dm.iniConfig().ReadString("MESSAGE", "MDIVB", "")));
    tmpl->SetText("lbDitta", FromCp1252(dm.iniConfig().ReadString("MESSAGE", "LBVB", "")));

    // 4. The captions of the typeface and height columns.
    tmpl->SetText("lbCarattere", FromCp1252(dm.Lookup("Car")));
    tmpl->SetText("lbCorpo", FromCp1252(dm.Lookup("Corpo")));

    // 5. The 42 header boxes, one character each, in counter order.
    for (int k = 0; k < kStockCounters; ++k) {
        const std::string& field = StockCounterNames()[static_cast<size_t>(k)];
        tmpl->SetText(QString::fromStdString("lb" + field.substr(1)),
                      FromCp1252(std::string(1, StockCounterChars()[static_cast<size_t>(k)])));
    }

    // 6. The pages.
    StockDataSet data(dm);
    return report::Prepare(tmpl, &data, now);
}

}  // namespace vorna
